/*
===============================================================================

	Outputs written beside their targets and renamed into place.

===============================================================================
*/
#include "OutputFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#ifdef _WIN32
#include <process.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tools {

namespace {

std::string Reason( int err ) {
	return err != 0 ? std::strerror( err ) : "write error";
}

}

bool CheckOutputTarget( const std::string & path, const std::vector<std::string> & inputs, std::string & why ) {
	if ( path.empty() ) {
		why = "the output name is empty";
		return false;
	}
	if ( path == "-" ) {
		return true;
	}
	std::error_code ec;
	for ( const std::string & input : inputs ) {
		if ( input != "-" && !input.empty() && std::filesystem::equivalent( path, input, ec ) ) {
			why = "cannot write " + path + ": it is an input of this command";
			return false;
		}
	}
	const std::filesystem::path parent = std::filesystem::path( path ).parent_path();
	if ( !parent.empty() && !std::filesystem::is_directory( parent, ec ) ) {
		why = "cannot write " + path + ": " + ( std::filesystem::exists( parent, ec ) ? std::strerror( ENOTDIR ) : std::strerror( ENOENT ) );
		return false;
	}
	if ( std::filesystem::is_directory( path, ec ) ) {
		why = "cannot write " + path + ": " + std::strerror( EISDIR );
		return false;
	}
	return true;
}

OutputFile::~OutputFile() {
	Discard();
}

void OutputFile::Discard() {
	if ( stream != nullptr && !standardOutput ) {
		std::fclose( stream );
		std::remove( tempPath.c_str() );
	}
	stream = nullptr;
}

bool OutputFile::Open( const std::string & path, const std::vector<std::string> & inputs, std::string & why ) {
	Discard();
	if ( !CheckOutputTarget( path, inputs, why ) ) {
		return false;
	}
	target = path;
	if ( path == "-" ) {
		standardOutput = true;
		tempPath = path;
		std::cout.flush();
		stream = stdout;
		return true;
	}
	standardOutput = false;
#ifdef _WIN32
	static unsigned serial = 0;
	tempPath = path + ".tmp" + std::to_string( _getpid() ) + "-" + std::to_string( ++serial );
	stream = std::fopen( tempPath.c_str(), "wb" );
	if ( stream == nullptr ) {
		why = "cannot write " + path + ": " + Reason( errno );
		return false;
	}
#else
	std::string name = path + ".XXXXXX";
	const int fd = mkstemp( name.data() );
	if ( fd < 0 ) {
		why = "cannot write " + path + ": " + Reason( errno );
		return false;
	}
	// the permissions a new file would get, or the old target's
	struct stat old;
	mode_t mode;
	if ( stat( path.c_str(), &old ) == 0 ) {
		mode = old.st_mode & 07777;
	} else {
		const mode_t mask = umask( 0 );
		umask( mask );
		mode = 0666 & ~mask;
	}
	fchmod( fd, mode );
	tempPath = name;
	stream = fdopen( fd, "wb" );
	if ( stream == nullptr ) {
		why = "cannot write " + path + ": " + Reason( errno );
		close( fd );
		std::remove( tempPath.c_str() );
		return false;
	}
#endif
	return true;
}

bool OutputFile::Write( const void * data, size_t size, std::string & why ) {
	if ( stream == nullptr ) {
		why = "cannot write " + target + ": not open";
		return false;
	}
	errno = 0;
	if ( size > 0 && std::fwrite( data, 1, size, stream ) != size ) {
		why = "cannot write " + ( standardOutput ? std::string( "standard output" ) : target ) + ": " + Reason( errno );
		return false;
	}
	return true;
}

bool OutputFile::Commit( std::string & why ) {
	if ( stream == nullptr ) {
		why = "cannot write " + target + ": not open";
		return false;
	}
	const std::string name = standardOutput ? std::string( "standard output" ) : target;
	errno = 0;
	const bool flushed = std::fflush( stream ) == 0 && !std::ferror( stream );
	const int flushErr = errno;
	if ( standardOutput ) {
		stream = nullptr;
		if ( !flushed ) {
			why = "cannot write " + name + ": " + Reason( flushErr );
		}
		return flushed;
	}
	errno = 0;
	const bool closed = std::fclose( stream ) == 0;
	const int closeErr = errno;
	stream = nullptr;
	if ( !flushed || !closed ) {
		why = "cannot write " + name + ": " + Reason( !flushed ? flushErr : closeErr );
		std::remove( tempPath.c_str() );
		return false;
	}
	std::error_code ec;
	std::filesystem::rename( tempPath, target, ec );
	if ( ec ) {
		why = "cannot write " + name + ": " + ec.message();
		std::remove( tempPath.c_str() );
		return false;
	}
	return true;
}

bool WriteWholeFile( const std::string & path, const std::string & text, const std::vector<std::string> & inputs, std::string & why ) {
	OutputFile out;
	return out.Open( path, inputs, why ) && out.Write( text.data(), text.size(), why ) && out.Commit( why );
}

bool FlushStandardOutput( std::string & why ) {
	errno = 0;
	std::cout.flush();
	const bool ok = static_cast<bool>( std::cout ) && std::fflush( stdout ) == 0 && !std::ferror( stdout );
	if ( !ok ) {
		why = "cannot write standard output: " + Reason( errno );
	}
	return ok;
}

}
