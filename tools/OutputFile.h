/*
===============================================================================

	One output of a command, the one writer of every file a command makes.

	What the target is decides how it is written:
	- "-" is standard output, written straight through and flushed on
	  commit; so are /dev/stdout, /dev/stderr, /dev/fd/N and
	  /proc/P/fd/N of this process (P self, thread-self or its pid),
	  written to the descriptor they name, and on Windows CON and
	  CONOUT$, the console: standard output. /proc/P/fd/N of another
	  process is written straight through at the end of what it names,
	  as that process writes it: never followed to replace its file.
	- A symbolic link is followed (up to 40 links); what it leads to is
	  the target, replaced in its own folder.
	- A FIFO or a character device (and on Windows a device name: NUL,
	  PRN, AUX, COM1-9, LPT1-9) is opened and written straight
	  through. A block device, a socket or a folder is refused.
	- A regular file, or a name that does not exist yet, is written to a
	  temporary file beside the target (".tw<pid>-XXXXXX", so a name of up
	  to 255 bytes has room), made and written through the one descriptor
	  that made it, and renamed into place only when everything was
	  written, flushed and closed without an error. A command that fails,
	  an output never committed, or a SIGINT, SIGTERM or SIGHUP leaves the
	  old target as it was and no temporary file behind.
	  The new file keeps the old one's permissions without the setuid,
	  setgid and sticky bits, and its owner and group where the system
	  lets us (a notice says when it does not), and its extended
	  attributes, its ACL among them: one that cannot be kept refuses the
	  replacement, leaving the old file. A new file gets 0666 less the
	  umask. A failure to set any of these is an error. One such temporary
	  file that a killed run left (its process gone, older than this run)
	  is removed, with a notice, when a file is next written beside it.
	- A read-only target (its mode does not let us write it; for root, it
	  has no write bit at all) is refused unless forced (--force), which
	  replaces it and keeps its mode.
	- A writable file in a folder we may not write, or a file mounted over
	  its name (a bind mount, which a rename cannot replace), is written in
	  place, with a notice: a failure there leaves it incomplete.

	A target that is one of the command's inputs or another of its
	outputs (the same file by identity, not by name; a regular file on
	standard input too; one FIFO for two outputs) is refused before any
	work, and so is a target in a folder that does not exist: folders are
	never made. Every failure says which file and the system's reason.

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

	// inputs: the files the command reads ("-" standard input), which the target must not be
	bool Open( const std::string & target, const std::vector<std::string> & inputs, std::string & why );
	bool Write( const void * data, size_t size, std::string & why );
	bool Commit( std::string & why );  // flush, close, rename into place

	FILE * file() { return stream; }  // for writers of their own; checked at Commit
	bool toStandardOutput() const { return standardOutput; }

private:
	void Discard();

	std::string target;		// as given, for messages
	std::string finalPath;	// what the bytes replace: the target with its links followed
	std::string tempPath;	// empty: written straight through
	FILE * stream = nullptr;
	int slot = -1;	// in the table of temporary files removed on a signal
	bool standardOutput = false;
};

// read-only targets are replaced (and keep their mode) instead of refused
void SetForceOutputs( bool force );
// the command whose notices these are ("tarnwick CMD: note: ...")
void SetOutputCommand( const char * command );

// false with why when an output cannot be written by a command that reads inputs: every
// output checked against the inputs and the other outputs by identity, before any work
bool CheckOutputs( const std::vector<std::string> & outputs, const std::vector<std::string> & inputs, std::string & why );
bool CheckOutputTarget( const std::string & path, const std::vector<std::string> & inputs, std::string & why );
// the output is written straight through, not replaced: "-", /dev/stdout, /dev/fd/N, a FIFO, a
// character device (/dev/null), a Windows device name; its name says no format
bool IsWrittenThrough( const std::string & path );
// the whole text to path (or "-") through an OutputFile
bool WriteWholeFile( const std::string & path, const std::string & text, const std::vector<std::string> & inputs, std::string & why );
// standard output flushed; false with the reason when a write to it failed
bool FlushStandardOutput( std::string & why );

}

#endif
