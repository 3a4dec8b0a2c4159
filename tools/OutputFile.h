/*
===============================================================================

	One output of a command, written so that nothing is lost: the bytes go
	to a temporary file beside the target, which is renamed into place only
	when everything was written, flushed and closed without an error. A
	command that fails, or an output that is never committed, leaves the
	old target as it was and no temporary file behind.

	"-" is standard output, written straight through and flushed on
	commit. A target that is one of the command's inputs (the same file,
	by identity, not by name) is refused, and so is a target in a folder
	that does not exist: folders are never made. Every failure says which
	file and the system's reason.

===============================================================================
*/
#ifndef TOOLS_OUTPUTFILE_H
#define TOOLS_OUTPUTFILE_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace tools {

class OutputFile {
public:
	OutputFile() = default;
	~OutputFile();	// an uncommitted output is removed
	OutputFile( const OutputFile & ) = delete;
	OutputFile & operator=( const OutputFile & ) = delete;

	// inputs: the files the command reads, which the target must not be
	bool Open( const std::string & target, const std::vector<std::string> & inputs, std::string & why );
	bool Write( const void * data, size_t size, std::string & why );
	bool Commit( std::string & why );  // flush, close, rename into place

	FILE * file() { return stream; }					   // for writers of their own; checked at Commit
	const std::string & path() const { return tempPath; }  // where the bytes go until Commit; "-" for standard output
	bool toStandardOutput() const { return standardOutput; }

private:
	void Discard();

	std::string target;
	std::string tempPath;
	FILE * stream = nullptr;
	bool standardOutput = false;
};

// false with why when path cannot be written as an output of a command that reads inputs
bool CheckOutputTarget( const std::string & path, const std::vector<std::string> & inputs, std::string & why );
// the whole text to path (or "-") through an OutputFile
bool WriteWholeFile( const std::string & path, const std::string & text, const std::vector<std::string> & inputs, std::string & why );
// standard output flushed; false with the reason when a write to it failed
bool FlushStandardOutput( std::string & why );

}

#endif
