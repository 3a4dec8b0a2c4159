/*
===============================================================================

	The one writer of a command's outputs: targets resolved to what they
	are, regular files replaced through the descriptor that made their
	temporary file, everything else written straight through.

===============================================================================
*/
#include "OutputFile.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <climits>
#include <ctime>
#include <dirent.h>
#include <unistd.h>
#if defined( __linux__ ) && !defined( __EMSCRIPTEN__ )
#define OUTPUTFILE_LINUX 1	// statx (mount points) and extended attributes
#include <sys/xattr.h>
#endif
#endif

namespace tools {

namespace {

// Set once for the whole program: ResolveChecked reads it to let a read-only target through, and
// on Windows Commit reads it again to lift that protection just before the rename.
bool gForce = false;
std::string gCommand = "tarnwick";

// An err of 0 means the stream remembers a failed write but errno no longer says why, so the
// message falls back to "write error" instead of strerror's text for success.
std::string Reason( int err ) {
	return err != 0 ? std::strerror( err ) : "write error";
}

[[maybe_unused]] void Notice( const std::string & text ) {
	std::cerr << gCommand << ": note: " << text << "\n";
}

// ---- temporary files removed when a signal ends the program ----

// a fixed table, so that the handler only reads memory and calls unlink
constexpr int kTempSlots = 8;
// The terminating zero counts, so the longest path a slot can hold is 4095 bytes.
constexpr size_t kTempPathBytes = 4096;
char gTempPaths[kTempSlots][kTempPathBytes];
// volatile sig_atomic_t is the type the language lets a signal handler share with the code it
// interrupts. A nonzero entry means that the path in the same row names a temporary file to
// remove.
volatile std::sig_atomic_t gTempUsed[kTempSlots];
const int kCleanupSignals[] = {
	SIGINT,
	SIGTERM,
#ifdef SIGHUP
	SIGHUP,
#endif
};

// Runs in the middle of whatever the program was doing, so it touches nothing but the fixed table:
// no strings, no allocation, no streams.
extern "C" void RemoveTemporaries( int signal ) {
	for ( int i = 0; i < kTempSlots; i++ ) {
		if ( gTempUsed[i] ) {
#ifdef _WIN32
			_unlink( gTempPaths[i] );
#else
			unlink( gTempPaths[i] );
#endif
		}
	}
	// The default action is put back and the signal raised again, so the program still ends by
	// that signal and its parent sees this in the exit status, not a normal exit.
	std::signal( signal, SIG_DFL );
	std::raise( signal );
}

// Called from each ReserveTemp but works only the first time. A command that never makes a
// temporary file keeps the signal handling it started with.
void InstallCleanup() {
	static bool installed = false;
	if ( installed ) {
		return;
	}
	installed = true;
	for ( int s : kCleanupSignals ) {
#ifdef _WIN32
		std::signal( s, RemoveTemporaries );
#else
		struct sigaction old;
		sigaction( s, nullptr, &old );
		if ( old.sa_handler == SIG_IGN ) {
			continue;  // a signal the caller ignores (nohup) stays ignored
		}
		struct sigaction sa;
		std::memset( &sa, 0, sizeof( sa ) );
		sa.sa_handler = RemoveTemporaries;
		sigemptyset( &sa.sa_mask );
		sigaction( s, &sa, nullptr );
#endif
	}
}

// a slot holding name (a template that may still be filled in), -1 when none is free
int ReserveTemp( const std::string & name ) {
	InstallCleanup();
	// Refused when the name and its terminating zero do not fit: a cut path would make the handler
	// unlink some other file.
	if ( name.size() >= kTempPathBytes ) {
		return -1;
	}
	for ( int i = 0; i < kTempSlots; i++ ) {
		if ( !gTempUsed[i] ) {
			// The path is copied before the flag is set, because the handler looks at the flag
			// first and must not find a half-copied name behind it.
			std::memcpy( gTempPaths[i], name.c_str(), name.size() + 1 );
			gTempUsed[i] = 1;
			return i;
		}
	}
	return -1;
}

// Takes the slot by reference and leaves it at -1, so a second release does nothing and cannot
// free a slot that another output has taken since. It only forgets the name; removing or renaming
// the file is the caller's work and comes first.
void ReleaseTemp( int & slot ) {
	if ( slot >= 0 ) {
		gTempUsed[slot] = 0;
	}
	slot = -1;
}

// ---- what a target is ----

enum class TargetKind {
	StandardOutput,	 // "-"
	Descriptor,		 // /dev/stdout, /dev/fd/N: the descriptor itself
	Device,			 // a FIFO, a character device, a Windows device name
	Regular,		 // an existing regular file
	New				 // nothing there yet; its folder exists
};

struct Target {
	TargetKind kind = TargetKind::New;
	std::string path;  // with its links followed
	int fd = -1;	   // of a Descriptor
	bool identified = false;
	unsigned long long device = 0;	// identity of a regular file (where the system gives one)
	unsigned long long inode = 0;
	bool readOnly = false;
	bool append = false;	  // a Device written at its end: another process's descriptor
	bool mountPoint = false;  // a Regular file mounted over (a bind mount): written in place
	unsigned mode = 0;
	long long owner = -1;
	long long group = -1;
};

// Gives "maps" for "maps/out.png", "." for a bare "out.png" and "/" for "/out.png". The last case
// needs its own branch, since cutting at position 0 would leave an empty name instead of the root.
std::string Folder( const std::string & path ) {
	const size_t slash = path.find_last_of( "/\\" );
	if ( slash == std::string::npos ) {
		return ".";
	}
	return slash == 0 ? path.substr( 0, 1 ) : path.substr( 0, slash );
}

std::string BaseName( const std::string & path ) {
	const size_t slash = path.find_last_of( "/\\" );
	return slash == std::string::npos ? path : path.substr( slash + 1 );
}

// ---- temporary files of killed runs ----

// ".tw<pid>-XXXXXX": whose it was
bool TemporaryName( const char * name, long & pid ) {
	const size_t n = std::strlen( name );
	if ( n < 11 || std::strncmp( name, ".tw", 3 ) != 0 || name[n - 7] != '-' ) {
		return false;
	}
	long long value = 0;  // ten digits at most, so no overflow where long is 32 bits
	for ( size_t i = 3; i < n - 7; i++ ) {
		if ( !std::isdigit( static_cast<unsigned char>( name[i] ) ) || i > 12 ) {
			return false;
		}
		value = value * 10 + ( name[i] - '0' );
	}
	if ( n - 7 == 3 || value <= 0 || value > std::numeric_limits<long>::max() ) {
		return false;  // no process of ours had that number
	}
	pid = static_cast<long>( value );
	return true;
}

#ifdef _WIN32

// a device name's first part in capitals: "nul.txt" is NUL too, in any folder
std::string DeviceBase( const std::string & path ) {
	// For "logs\com1.txt" the folder goes first, then everything from the first dot, and capitals
	// make it "COM1". Trailing spaces and colons are dropped too, so "con:" becomes "CON".
	std::string base = BaseName( path );
	base = base.substr( 0, base.find( '.' ) );
	while ( !base.empty() && ( base.back() == ' ' || base.back() == ':' ) ) {
		base.pop_back();
	}
	for ( char & c : base ) {
		c = static_cast<char>( std::toupper( static_cast<unsigned char>( c ) ) );
	}
	return base;
}

std::string Upper( std::string text ) {
	for ( char & c : text ) {
		c = static_cast<char>( std::toupper( static_cast<unsigned char>( c ) ) );
	}
	return text;
}

// PRN, AUX, COM1-9, LPT1-9: ports and printers, never what a user means by an output file
bool IsPortName( const std::string & base ) {
	if ( base == "PRN" || base == "AUX" ) {
		return true;
	}
	return base.size() == 4 && ( base.compare( 0, 3, "COM" ) == 0 || base.compare( 0, 3, "LPT" ) == 0 ) && base[3] >= '1' && base[3] <= '9';
}

// what Windows makes of a name: "\\?\" names a file as it is, with no device names; "\\.\"
// names a device; any other name whose last part is a device name (with or without an
// extension) is that device
enum class WindowsName {
	File,
	Console,  // CON, CONOUT$: standard output
	Null,	  // NUL
	Pipe,	  // \\.\pipe\NAME
	Refused	  // a port, a printer, the console's input, another device
};

WindowsName ClassifyName( const std::string & path, std::string & what ) {
	const bool verbatim = path.compare( 0, 4, "\\\\?\\" ) == 0 || path.compare( 0, 4, "//?/" ) == 0;
	const bool device = path.compare( 0, 4, "\\\\.\\" ) == 0 || path.compare( 0, 4, "//./" ) == 0;
	if ( verbatim ) {
		return WindowsName::File;
	}
	const std::string base = device ? Upper( path.substr( 4 ) ) : DeviceBase( path );
	if ( device && ( base.compare( 0, 5, "PIPE\\" ) == 0 || base.compare( 0, 5, "PIPE/" ) == 0 ) ) {
		return WindowsName::Pipe;
	}
	if ( base == "CON" || base == "CONOUT$" ) {
		return WindowsName::Console;
	}
	if ( base == "NUL" ) {
		return WindowsName::Null;
	}
	if ( base == "CONIN$" ) {
		what = "the console's input";
		return WindowsName::Refused;
	}
	if ( IsPortName( base ) ) {
		what = base.compare( 0, 3, "COM" ) == 0 || base == "AUX" ? "a serial port" : "a printer port";
		return WindowsName::Refused;
	}
	if ( device ) {
		what = "a device";
		return WindowsName::Refused;
	}
	return WindowsName::File;
}

// a file's identity: its volume and its index there (regular files on disk only)
bool IdentifyHandle( HANDLE handle, unsigned long long & device, unsigned long long & inode ) {
	BY_HANDLE_FILE_INFORMATION info;
	if ( handle == INVALID_HANDLE_VALUE || handle == nullptr || GetFileType( handle ) != FILE_TYPE_DISK || !GetFileInformationByHandle( handle, &info ) ||
		( info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ) != 0 ) {
		return false;
	}
	device = info.dwVolumeSerialNumber;
	inode = ( static_cast<unsigned long long>( info.nFileIndexHigh ) << 32 ) | info.nFileIndexLow;
	return true;
}

bool IdentifyDescriptor( int fd, unsigned long long & device, unsigned long long & inode ) {
	return IdentifyHandle( reinterpret_cast<HANDLE>( _get_osfhandle( fd ) ), device, inode );
}

bool IdentifyPath( const std::string & path, unsigned long long & device, unsigned long long & inode ) {
	std::string what;
	if ( ClassifyName( path, what ) != WindowsName::File ) {
		return false;
	}
	const HANDLE handle = CreateFileA( path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr );
	if ( handle == INVALID_HANDLE_VALUE ) {
		return false;
	}
	const bool known = IdentifyHandle( handle, device, inode );
	CloseHandle( handle );
	return known;
}

void IdentifyStandardOutput( Target & t ) {
	t.identified = IdentifyDescriptor( 1, t.device, t.inode );
}

bool Resolve( const std::string & given, Target & t, std::string & why ) {
	t = Target();
	t.path = given;
	std::string what;
	switch ( ClassifyName( given, what ) ) {
		case WindowsName::Console:
			// the console, which is where the program's standard output goes (and written
			// there when it is redirected, as /dev/stdout is elsewhere)
			t.kind = TargetKind::Descriptor;
			t.fd = 1;
			IdentifyStandardOutput( t );
			return true;
		case WindowsName::Null:
		case WindowsName::Pipe:
			t.kind = TargetKind::Device;
			return true;
		case WindowsName::Refused:
			why = "cannot write " + given + ": it is " + what + ", not a file";
			return false;
		case WindowsName::File:
			break;
	}
	std::error_code ec;
	const std::filesystem::file_status status = std::filesystem::status( given, ec );
	if ( status.type() == std::filesystem::file_type::not_found ) {
		const std::filesystem::path parent = std::filesystem::path( given ).parent_path();
		if ( !parent.empty() && !std::filesystem::is_directory( parent, ec ) ) {
			why = "cannot write " + given + ": " + ( std::filesystem::exists( parent, ec ) ? std::strerror( ENOTDIR ) : std::strerror( ENOENT ) );
			return false;
		}
		t.kind = TargetKind::New;
		return true;
	}
	if ( status.type() == std::filesystem::file_type::directory ) {
		why = "cannot write " + given + ": " + std::strerror( EISDIR );
		return false;
	}
	if ( status.type() != std::filesystem::file_type::regular ) {
		why = "cannot write " + given + ": not a regular file or a device";
		return false;
	}
	t.kind = TargetKind::Regular;
	t.identified = IdentifyPath( given, t.device, t.inode );
	t.readOnly = ( status.permissions() & std::filesystem::perms::owner_write ) == std::filesystem::perms::none;
	return true;
}

// by identity, as natively: "-" is standard input
bool SameFile( const Target & a, const std::string &, const std::string & b ) {
	unsigned long long device = 0;
	unsigned long long inode = 0;
	if ( !a.identified ) {
		return false;
	}
	const bool known = b == "-" ? IdentifyDescriptor( 0, device, inode ) : IdentifyPath( b, device, inode );
	return known && device == a.device && inode == a.inode;
}

#else

// digits only, 1 to 9 of them
bool Number( const std::string & text, int & value ) {
	if ( text.empty() || text.size() > 9 ) {
		return false;
	}
	value = 0;
	for ( char c : text ) {
		if ( !std::isdigit( static_cast<unsigned char>( c ) ) ) {
			return false;
		}
		value = value * 10 + ( c - '0' );
	}
	return true;
}

// /proc/P/fd/N or /proc/P/task/T/fd/N: process is P as written ("self", "thread-self" or digits)
bool ProcDescriptorName( const std::string & path, std::string & process, int & fd ) {
	const std::string proc = "/proc/";
	if ( path.compare( 0, proc.size(), proc ) != 0 ) {
		return false;
	}
	const size_t slash = path.find( '/', proc.size() );
	if ( slash == std::string::npos ) {
		return false;
	}
	process = path.substr( proc.size(), slash - proc.size() );
	std::string rest = path.substr( slash );
	int task = 0;
	if ( rest.compare( 0, 6, "/task/" ) == 0 ) {
		const size_t end = rest.find( '/', 6 );
		if ( end == std::string::npos || !Number( rest.substr( 6, end - 6 ), task ) ) {
			return false;
		}
		rest = rest.substr( end );
	}
	int pid = 0;
	return rest.compare( 0, 4, "/fd/" ) == 0 && Number( rest.substr( 4 ), fd ) &&
		( process == "self" || process == "thread-self" || Number( process, pid ) );
}

// /dev/stdout, /dev/stderr, /dev/fd/N, and /proc/P/fd/N of this process: the descriptor N
bool DescriptorName( const std::string & path, int & fd ) {
	if ( path == "/dev/stdout" || path == "/dev/stderr" ) {
		fd = path == "/dev/stdout" ? 1 : 2;
		return true;
	}
	if ( path.compare( 0, 8, "/dev/fd/" ) == 0 ) {
		return Number( path.substr( 8 ), fd );
	}
	std::string process;
	return ProcDescriptorName( path, process, fd ) && ( process == "self" || process == "thread-self" || process == std::to_string( getpid() ) );
}

// /proc/P/fd/N of another process: what it names is written through, as that process
// writes it (appended to a file), never replaced
bool OtherProcessDescriptor( const std::string & path ) {
	std::string process;
	int fd = 0;
	return ProcDescriptorName( path, process, fd ) && !DescriptorName( path, fd );
}

// a regular file or a FIFO: two outputs to one FIFO would interleave
void Identify( const struct stat & st, Target & t ) {
	if ( S_ISREG( st.st_mode ) || S_ISFIFO( st.st_mode ) ) {
		t.identified = true;
		t.device = st.st_dev;
		t.inode = st.st_ino;
	}
}

bool Resolve( const std::string & given, Target & t, std::string & why ) {
	t = Target();
	std::string path = given;
	for ( int links = 0;; ) {
		struct stat st;
		if ( DescriptorName( path, t.fd ) ) {
			t.kind = TargetKind::Descriptor;
			t.path = path;
			if ( fstat( t.fd, &st ) != 0 ) {
				why = "cannot write " + given + ": " + Reason( errno );
				return false;
			}
			Identify( st, t );
			return true;
		}
		if ( OtherProcessDescriptor( path ) ) {
			if ( stat( path.c_str(), &st ) != 0 ) {
				why = "cannot write " + given + ": " + Reason( errno );
				return false;
			}
			if ( S_ISDIR( st.st_mode ) ) {
				why = "cannot write " + given + ": " + std::strerror( EISDIR );
				return false;
			}
			t.kind = TargetKind::Device;
			t.path = path;
			t.append = true;
			Identify( st, t );
			return true;
		}
		if ( lstat( path.c_str(), &st ) != 0 ) {
			if ( errno != ENOENT ) {
				why = "cannot write " + given + ": " + Reason( errno );
				return false;
			}
			struct stat folder;
			const int err = stat( Folder( path ).c_str(), &folder ) != 0 ? errno : S_ISDIR( folder.st_mode ) ? 0
																											 : ENOTDIR;
			if ( err != 0 ) {
				why = "cannot write " + given + ": " + Reason( err );
				return false;
			}
			// a folder we may not write: found here, before any work, like every other
			// refusal of a target, and not only when the file is made
			if ( faccessat( AT_FDCWD, Folder( path ).c_str(), W_OK | X_OK, AT_EACCESS ) != 0 && ( errno == EACCES || errno == EPERM ) ) {
				why = "cannot write " + given + ": " + Reason( errno );
				return false;
			}
			t.kind = TargetKind::New;
			t.path = path;
			return true;
		}
		if ( S_ISLNK( st.st_mode ) ) {
			char link[PATH_MAX];
			const ssize_t n = ++links > 40 ? -1 : readlink( path.c_str(), link, sizeof( link ) );
			if ( n < 0 || n == static_cast<ssize_t>( sizeof( link ) ) ) {
				why = "cannot write " + given + ": " + Reason( links > 40 ? ELOOP : n < 0 ? errno
																						  : ENAMETOOLONG );
				return false;
			}
			const std::string to( link, static_cast<size_t>( n ) );
			path = to[0] == '/' ? to : Folder( path ) + "/" + to;
			continue;
		}
		t.path = path;
		if ( S_ISDIR( st.st_mode ) ) {
			why = "cannot write " + given + ": " + std::strerror( EISDIR );
			return false;
		}
		if ( S_ISFIFO( st.st_mode ) || S_ISCHR( st.st_mode ) ) {
			t.kind = TargetKind::Device;
			Identify( st, t );
			return true;
		}
		if ( !S_ISREG( st.st_mode ) ) {
			why = "cannot write " + given + ": not a regular file, a FIFO or a character device";
			return false;
		}
		t.kind = TargetKind::Regular;
		Identify( st, t );
		t.mode = st.st_mode & 07777;
		t.owner = st.st_uid;
		t.group = st.st_gid;
		// root may write anything: for root a file is read-only when no one may write it
		t.readOnly = geteuid() == 0 ? ( st.st_mode & 0222 ) == 0 : faccessat( AT_FDCWD, path.c_str(), W_OK, AT_EACCESS ) != 0 && errno == EACCES;
#if defined( OUTPUTFILE_LINUX )
		struct statx sx;
		t.mountPoint = statx( AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &sx ) == 0 &&
			( sx.stx_attributes_mask & sx.stx_attributes & STATX_ATTR_MOUNT_ROOT ) != 0;
#endif
		return true;
	}
}

// the extended attributes of from (its ACL among them, as system.posix_acl_access)
// onto the descriptor to; false with why when one cannot be kept
bool CopyAttributes( const std::string & from, int to, const std::string & name, std::string & why ) {
#if !defined( OUTPUTFILE_LINUX )
	(void)from;
	(void)to;
	(void)name;
	(void)why;
	return true;  // a system whose files carry none we know how to copy
#else
	std::vector<char> names;
	for ( ;; ) {
		const ssize_t size = listxattr( from.c_str(), nullptr, 0 );
		if ( size < 0 && ( errno == ENOTSUP || errno == ENOSYS ) ) {
			return true;  // a file system without them
		}
		names.resize( size > 0 ? static_cast<size_t>( size ) : 0 );
		const ssize_t got = size <= 0 ? size : listxattr( from.c_str(), names.data(), names.size() );
		if ( got >= 0 ) {
			names.resize( static_cast<size_t>( got ) );
			break;
		}
		if ( errno != ERANGE ) {
			why = "cannot read the extended attributes of " + name + ": " + Reason( errno );
			return false;
		}
	}
	std::vector<char> value;
	for ( size_t at = 0; at < names.size(); at += std::strlen( &names[at] ) + 1 ) {
		const char * attribute = &names[at];
		ssize_t size = getxattr( from.c_str(), attribute, nullptr, 0 );
		value.resize( size > 0 ? static_cast<size_t>( size ) : 0 );
		if ( size > 0 ) {
			size = getxattr( from.c_str(), attribute, value.data(), value.size() );
		}
		if ( size < 0 || fsetxattr( to, attribute, value.data(), static_cast<size_t>( size ), 0 ) != 0 ) {
			why = "cannot write " + name + ": its extended attribute " + attribute + " cannot be kept (" + Reason( errno ) + "); the file is left as it was";
			return false;
		}
	}
	return true;
#endif
}

const time_t gRunStart = time( nullptr );

// a temporary file of ours in folder, left by a run that is gone (SIGKILL, a power cut):
// made before this run by a process that no longer exists; removed with a note
void RemoveStaleTemporaries( const std::string & folder ) {
	DIR * dir = opendir( folder.c_str() );
	if ( dir == nullptr ) {
		return;
	}
	while ( const struct dirent * entry = readdir( dir ) ) {
		long pid = 0;
		struct stat st;
		const std::string path = folder + "/" + entry->d_name;
		if ( !TemporaryName( entry->d_name, pid ) || pid == static_cast<long>( getpid() ) || lstat( path.c_str(), &st ) != 0 ) {
			continue;
		}
		const bool gone = kill( static_cast<pid_t>( pid ), 0 ) != 0 && errno == ESRCH;
		if ( S_ISREG( st.st_mode ) && st.st_uid == geteuid() && st.st_mtime < gRunStart && gone && unlink( path.c_str() ) == 0 ) {
			Notice( "removed " + path + ", a temporary file left by an earlier run that was stopped" );
		}
	}
	closedir( dir );
}

// Compares device and inode, so hard links and differently spelled paths count as one file. "-"
// among the inputs is looked up through descriptor 0. An input that cannot be examined does not
// match; opening it is where its own error belongs.
bool SameFile( const Target & a, const std::string &, const std::string & b ) {
	struct stat st;
	if ( !a.identified ) {
		return false;
	}
	if ( b == "-" ? fstat( 0, &st ) != 0 : stat( b.c_str(), &st ) != 0 ) {
		return false;
	}
	return S_ISREG( st.st_mode ) && st.st_dev == a.device && st.st_ino == a.inode;
}

#endif

// a name for a target that does not exist yet: its folder's real path and its own name
std::string NewKey( const Target & t ) {
	// A missing file has no identity to compare, so its path must serve. "a.png" and "./a.png"
	// both have the folder ".", which resolves to the current folder's real path, and so they get
	// the same key.
	std::error_code ec;
	const std::filesystem::path folder = std::filesystem::weakly_canonical( Folder( t.path ), ec );
	return ( folder / BaseName( t.path ) ).lexically_normal().string();
}

bool ClearOfInputs( const std::string & path, const Target & t, const std::vector<std::string> & inputs, std::string & why ) {
	for ( const std::string & input : inputs ) {
		// Empty input names are skipped. An output that is also an input would be read and
		// replaced by the same command.
		if ( !input.empty() && SameFile( t, path, input ) ) {
			why = "cannot write " + ( path == "-" ? std::string( "standard output" ) : path ) + ": it is " + ( input == "-" ? "the standard input" : "an input" ) + " of this command";
			return false;
		}
	}
	return true;
}

bool ResolveChecked( const std::string & path, const std::vector<std::string> & inputs, Target & t, std::string & why ) {
	if ( path.empty() ) {
		why = "the output name is empty";
		return false;
	}
	if ( path == "-" ) {
		t = Target();
		t.kind = TargetKind::StandardOutput;
		t.fd = 1;
#ifdef _WIN32
		IdentifyStandardOutput( t );
#else
		struct stat st;
		if ( fstat( 1, &st ) == 0 ) {
			Identify( st, t );
		}
#endif
		return ClearOfInputs( path, t, inputs, why );  // "> map.txt" or ">> map.txt" on the map
	}
	if ( !Resolve( path, t, why ) || !ClearOfInputs( path, t, inputs, why ) ) {
		return false;
	}
	if ( t.kind == TargetKind::Regular && t.readOnly && !gForce ) {
		why = "cannot write " + path + ": it is read-only (--force replaces it)";
		return false;
	}
	return true;
}

bool SameOutput( const Target & a, const Target & b ) {
	const bool aStream = a.kind == TargetKind::StandardOutput || a.kind == TargetKind::Descriptor;
	const bool bStream = b.kind == TargetKind::StandardOutput || b.kind == TargetKind::Descriptor;
	if ( aStream && bStream && a.fd == b.fd ) {
		return true;
	}
	if ( a.identified && b.identified ) {
		return a.device == b.device && a.inode == b.inode;
	}
	return a.kind == TargetKind::New && b.kind == TargetKind::New && NewKey( a ) == NewKey( b );
}

#ifdef _WIN32
FILETIME RunStart() {
	FILETIME now;
	GetSystemTimeAsFileTime( &now );
	return now;
}

const FILETIME gRunStart = RunStart();

// a process that no longer exists, or one that has exited but is still held open
bool ProcessGone( long pid ) {
	const HANDLE process = OpenProcess( PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>( pid ) );
	if ( process == nullptr ) {
		return GetLastError() == ERROR_INVALID_PARAMETER;
	}
	DWORD code = 0;
	const bool exited = GetExitCodeProcess( process, &code ) && code != STILL_ACTIVE;
	CloseHandle( process );
	return exited;
}

// a temporary file of ours in folder, left by a run that is gone (killed, a power cut):
// last written before this run by a process that no longer exists; removed with a note
void RemoveStaleTemporaries( const std::string & folder ) {
	WIN32_FIND_DATAA found;
	const HANDLE search = FindFirstFileA( ( folder + "\\.tw*" ).c_str(), &found );
	if ( search == INVALID_HANDLE_VALUE ) {
		return;
	}
	do {
		long pid = 0;
		const std::string path = folder + "\\" + found.cFileName;
		if ( !TemporaryName( found.cFileName, pid ) || pid == static_cast<long>( GetCurrentProcessId() ) ||
			( found.dwFileAttributes & ( FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT ) ) != 0 ) {
			continue;
		}
		if ( CompareFileTime( &found.ftLastWriteTime, &gRunStart ) < 0 && ProcessGone( pid ) && DeleteFileA( path.c_str() ) ) {
			Notice( "removed " + path + ", a temporary file left by an earlier run that was stopped" );
		}
	} while ( FindNextFileA( search, &found ) );
	FindClose( search );
}

int MakeTemporary( const std::string & folder, std::string & name, int & slot ) {
	static unsigned serial = 0;
	RemoveStaleTemporaries( folder );
	for ( int attempt = 0; attempt < 100; attempt++ ) {
		char suffix[16];
		std::snprintf( suffix, sizeof( suffix ), "-%06u", ++serial % 1000000 );
		name = folder + "\\.tw" + std::to_string( GetCurrentProcessId() ) + suffix;
		slot = ReserveTemp( name );
		if ( slot < 0 ) {
			errno = ENAMETOOLONG;
			return -1;
		}
		const int fd = _open( name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE );
		if ( fd >= 0 || errno != EEXIST ) {
			if ( fd < 0 ) {
				ReleaseTemp( slot );
			}
			return fd;
		}
		ReleaseTemp( slot );
	}
	return -1;
}
#else
int MakeTemporary( const std::string & folder, std::string & name, int & slot ) {
	// mkstemp fills in the table's own copy, so a signal finds the name it made
	RemoveStaleTemporaries( folder );
	slot = ReserveTemp( folder + "/.tw" + std::to_string( getpid() ) + "-XXXXXX" );
	if ( slot < 0 ) {
		errno = ENAMETOOLONG;
		return -1;
	}
	const int fd = mkostemp( gTempPaths[slot], O_CLOEXEC );
	if ( fd < 0 ) {
		const int err = errno;
		ReleaseTemp( slot );
		errno = err;
		return -1;
	}
	name = gTempPaths[slot];
	return fd;
}
#endif

}

void SetForceOutputs( bool force ) {
	gForce = force;
}

void SetOutputCommand( const char * command ) {
	gCommand = std::string( "tarnwick " ) + command;
}

bool IsWrittenThrough( const std::string & path ) {
	Target t;
	std::string why;
	return path == "-" || ( Resolve( path, t, why ) && t.kind != TargetKind::Regular && t.kind != TargetKind::New );
}

// Opens and changes nothing, so a command can check all its outputs before it starts. Each output
// is compared with those before it, which meets each pair once: for three outputs, 1 with 0, then
// 2 with 0 and 2 with 1. Open resolves its target again by itself.
bool CheckOutputs( const std::vector<std::string> & outputs, const std::vector<std::string> & inputs, std::string & why ) {
	std::vector<Target> targets( outputs.size() );
	for ( size_t i = 0; i < outputs.size(); i++ ) {
		if ( !ResolveChecked( outputs[i], inputs, targets[i], why ) ) {
			return false;
		}
		for ( size_t j = 0; j < i; j++ ) {
			if ( SameOutput( targets[j], targets[i] ) ) {
				why = "cannot write " + outputs[i] + ": it is the same file as " + outputs[j] + ", another output of this command";
				return false;
			}
		}
	}
	return true;
}

bool CheckOutputTarget( const std::string & path, const std::vector<std::string> & inputs, std::string & why ) {
	return CheckOutputs( { path }, inputs, why );
}

OutputFile::~OutputFile() {
	Discard();
}

// Also called on an object that holds nothing, where it has no effect. After a successful Commit
// the stream is null and tempPath empty, so the destructor leaves the finished file alone.
void OutputFile::Discard() {
	// The stream is closed before the file is removed, since Windows does not delete a file this
	// program still has open. The program's own stdout is left open for whoever writes next.
	if ( stream != nullptr && !standardOutput ) {
		std::fclose( stream );
	}
	if ( !tempPath.empty() ) {
		std::remove( tempPath.c_str() );
	}
	// Released only after the removal, so a signal in between still finds the name.
	ReleaseTemp( slot );
	tempPath.clear();
	stream = nullptr;
}

bool OutputFile::Open( const std::string & path, const std::vector<std::string> & inputs, std::string & why ) {
	Discard();
	target = path;
	standardOutput = false;
	Target t;
	if ( !ResolveChecked( path, inputs, t, why ) ) {
		return false;
	}
	finalPath = t.path;
	if ( t.kind == TargetKind::StandardOutput ) {
		standardOutput = true;
		std::cout.flush();
		stream = stdout;
		return true;
	}
	int fd = -1;
	if ( t.kind == TargetKind::Descriptor ) {
		std::cout.flush();
		std::fflush( stdout );
#ifdef _WIN32
		fd = _dup( t.fd );
#else
		fd = fcntl( t.fd, F_DUPFD_CLOEXEC, 3 );
#endif
	} else if ( t.kind == TargetKind::Device ) {
#ifdef _WIN32
		stream = std::fopen( t.path.c_str(), "wb" );
		if ( stream == nullptr ) {
			why = "cannot write " + path + ": " + Reason( errno );
			return false;
		}
		return true;
#else
		fd = open( t.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | ( t.append ? O_APPEND : 0 ) );
#endif
	} else {
#ifdef _WIN32
		fd = MakeTemporary( Folder( t.path ), tempPath, slot );
#else
		if ( t.kind == TargetKind::Regular && t.mountPoint ) {
			// a file mounted over this name (a bind mount, as of a container's volume) cannot be
			// replaced by a rename: in place
			fd = open( t.path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC );
			if ( fd >= 0 ) {
				Notice( path + " is written in place: it is a mount point, which cannot be replaced, so a failure would leave it incomplete" );
			}
		} else if ( ( fd = MakeTemporary( Folder( t.path ), tempPath, slot ) ) < 0 && ( errno == EACCES || errno == EPERM ) && t.kind == TargetKind::Regular && access( t.path.c_str(), W_OK ) == 0 ) {
			// no room beside it, but the file itself may be written: in place
			fd = open( t.path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC );
			if ( fd >= 0 ) {
				Notice( path + " is written in place: its folder cannot be written, so a failure would leave it incomplete" );
			}
		} else if ( fd >= 0 ) {
			const auto fail = [&]( const char * what ) {
				why = std::string( "cannot set the " ) + what + " of " + path + ": " + Reason( errno );
				close( fd );
				Discard();
				return false;
			};
			if ( t.kind == TargetKind::Regular && ( static_cast<long long>( geteuid() ) != t.owner || static_cast<long long>( getegid() ) != t.group ) ) {
				if ( fchown( fd, static_cast<uid_t>( t.owner ), static_cast<gid_t>( t.group ) ) != 0 ) {
					if ( errno != EPERM ) {
						return fail( "owner" );
					}
					const bool groupKept = fchown( fd, static_cast<uid_t>( -1 ), static_cast<gid_t>( t.group ) ) == 0;
					if ( !groupKept && errno != EPERM ) {
						return fail( "group" );
					}
					Notice( "the new " + path + " belongs to uid " + std::to_string( geteuid() ) + ( groupKept ? "" : " and gid " + std::to_string( getegid() ) ) +
						": its owner (uid " + std::to_string( t.owner ) + ", gid " + std::to_string( t.group ) + ") could not be kept" );
				}
			}
			mode_t mode = static_cast<mode_t>( t.mode & 0777 );	 // never setuid, setgid or sticky
			if ( t.kind == TargetKind::New ) {
				const mode_t mask = umask( 0 );
				umask( mask );
				mode = 0666 & ~mask;
			}
			if ( fchmod( fd, mode ) != 0 ) {
				return fail( "mode" );
			}
			if ( t.kind == TargetKind::Regular && !CopyAttributes( t.path, fd, path, why ) ) {
				close( fd );
				Discard();
				return false;
			}
		}
#endif
	}
	if ( fd < 0 ) {
		why = "cannot write " + path + ": " + Reason( errno );
		ReleaseTemp( slot );
		tempPath.clear();
		return false;
	}
#ifdef _WIN32
	stream = _fdopen( fd, "wb" );
#else
	stream = fdopen( fd, "wb" );
#endif
	if ( stream == nullptr ) {
		why = "cannot write " + path + ": " + Reason( errno );
#ifdef _WIN32
		_close( fd );
#else
		close( fd );
#endif
		Discard();
		return false;
	}
	return true;
}

bool OutputFile::Write( const void * data, size_t size, std::string & why ) {
	if ( stream == nullptr ) {
		why = "cannot write " + target + ": not open";
		return false;
	}
	// Cleared so that an old error is not reported as the reason for this one. Success only means
	// that the stream took the bytes; an error in passing them on may show up no earlier than
	// Commit. After a failure the output stays open until it is discarded.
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
	// ferror also catches a write that failed earlier, including one made by a caller through
	// file() whose result was not looked at.
	const bool flushed = std::fflush( stream ) == 0 && !std::ferror( stream );
	const int flushErr = errno;
	// Standard output is only let go of, not closed, since the rest of the program may still print
	// to it.
	if ( standardOutput ) {
		stream = nullptr;
		if ( !flushed ) {
			why = "cannot write " + name + ": " + Reason( flushErr );
		}
		return flushed;
	}
	errno = 0;
	// Closed even after a failed flush, to free the stream, and checked because some file systems
	// report a write error only at this point. The flush error came first and is the one reported.
	const bool closed = std::fclose( stream ) == 0;
	const int closeErr = errno;
	stream = nullptr;
	if ( !flushed || !closed ) {
		why = "cannot write " + name + ": " + Reason( !flushed ? flushErr : closeErr );
		Discard();
		return false;
	}
	// Descriptors, devices and files written in place are complete here; only a temporary file
	// still has to take its final name.
	if ( tempPath.empty() ) {
		return true;
	}
#ifdef _WIN32
	std::error_code ec;
	// Windows does not rename over a read-only file, so a forced write first makes the old one
	// writable and then marks the new one read-only.
	const bool readOnly = gForce && ( std::filesystem::status( finalPath, ec ).permissions() & std::filesystem::perms::owner_write ) == std::filesystem::perms::none;
	if ( readOnly ) {
		std::filesystem::permissions( finalPath, std::filesystem::perms::owner_write, std::filesystem::perm_options::add, ec );
	}
	std::filesystem::rename( tempPath, finalPath, ec );
	// Kept as text because the next call uses ec again and would overwrite the reason.
	const std::string renameWhy = ec ? ec.message() : std::string();
	if ( !ec && readOnly ) {
		std::filesystem::permissions( finalPath, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove, ec );
	}
	if ( !renameWhy.empty() ) {
		why = "cannot write " + name + ": " + renameWhy;
		Discard();
		return false;
	}
#else
	// Both names are in the same folder, so the new content replaces the old in one step and a
	// reader sees one or the other, never a part. If it fails, the old file is still there.
	if ( std::rename( tempPath.c_str(), finalPath.c_str() ) != 0 ) {
		why = "cannot write " + name + ": " + Reason( errno );
		Discard();
		return false;
	}
#endif
	// The file now has its final name, so the temporary one is forgotten. The slot is freed only
	// after the rename, since a signal before it must still find the file.
	tempPath.clear();
	ReleaseTemp( slot );
	return true;
}

bool WriteWholeFile( const std::string & path, const std::string & text, const std::vector<std::string> & inputs, std::string & why ) {
	// Each step runs only if the one before succeeded, and why comes from the step that failed. An
	// output not committed is dropped when out goes out of scope. Empty text still makes an empty
	// file.
	OutputFile out;
	return out.Open( path, inputs, why ) && out.Write( text.data(), text.size(), why ) && out.Commit( why );
}

bool FlushStandardOutput( std::string & why ) {
	errno = 0;
	std::cout.flush();
	// std::cout is flushed first because it normally passes its text on to stdout, which is then
	// flushed itself. The stream states are tested too, so a print that failed long ago is still
	// reported.
	const bool ok = static_cast<bool>( std::cout ) && std::fflush( stdout ) == 0 && !std::ferror( stdout );
	if ( !ok ) {
		why = "cannot write standard output: " + Reason( errno );
	}
	return ok;
}

}
