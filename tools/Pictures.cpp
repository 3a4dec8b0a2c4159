/*
===============================================================================

	The picture commands' module session and frames.

===============================================================================
*/
#include "Pictures.h"

#include "BmpFile.h"
#include "OutputFile.h"

#include "standin/Module.h"

#include <cairo-svg.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tools {

// An empty args.module selects the default module path. Load runs only after Open has succeeded,
// so why comes from whichever of the two steps failed first.
bool OpenSession( ViewSession & session, const RenderArgs & args, const MazeModel & model, const ViewSetup & setup, std::string & why ) {
	const std::string path = args.module.empty() ? standin::DefaultModulePath() : args.module;
	return session.Open( path, why ) && session.Load( model, setup, why );
}

// Paints one frame into a context the caller owns, with the view first and the inset second, so
// the inset lands on top where they overlap. clip is handed on as a pointer: PaintView gets the
// model when clipping is wanted and null when not. Both painters share the same records.
void DrawFrame( cairo_t * cr, const MazeMap & map, const MazeModel & model, const ViewSetup & setup,
	const std::vector<QuadRecord> & records, const Palette & palette, bool inset, bool clip, PaintStats & stats,
	const TextureSet * textures ) {
	PaintView( cr, records, setup, palette, stats, clip ? &model : nullptr, textures );
	if ( inset ) {
		PaintInset( cr, map, model, setup, records, palette );
	}
}

namespace {

// The closure handed to Cairo with WriteToOutput. It keeps the output's own failure reason, which
// a cairo_status_t has no room for. It must outlive the surface, since Cairo may still write while
// the surface is being finished.
struct StreamTarget {
	OutputFile * out;
	std::string why;
};

cairo_status_t WriteToOutput( void * closure, const unsigned char * data, unsigned int length ) {
	StreamTarget * t = static_cast<StreamTarget *>( closure );
	// A reason already recorded stops further writes, so after one failed chunk nothing more is
	// appended and the first reason is not overwritten.
	if ( !t->why.empty() || !t->out->Write( data, length, t->why ) ) {
		return CAIRO_STATUS_WRITE_ERROR;
	}
	return CAIRO_STATUS_SUCCESS;
}

// the write error first, then Cairo's own
bool Outcome( cairo_status_t status, const StreamTarget & target, std::string & why ) {
	// After a failed write Cairo reports only a general write error, so the reason kept in target
	// is the more useful one and is looked at before the status.
	if ( !target.why.empty() ) {
		why = target.why;
		return false;
	}
	if ( status != CAIRO_STATUS_SUCCESS ) {
		why = std::string( "cannot draw the picture: " ) + cairo_status_to_string( status );
		return false;
	}
	return true;
}

std::string Lower( std::string s ) {
	for ( char & c : s ) {
		// The cast to unsigned char is needed because tolower is undefined for negative values,
		// which a signed char gives for bytes above 127.
		c = static_cast<char>( std::tolower( static_cast<unsigned char>( c ) ) );
	}
	return s;
}

// suffix in lower case; s in any
bool EndsWith( const std::string & s, const char * suffix ) {
	const size_t n = std::strlen( suffix );
	// Without this check s.size() - n would wrap around for a name shorter than the suffix and
	// index far outside the string.
	if ( s.size() < n ) {
		return false;
	}
	for ( size_t i = 0; i < n; i++ ) {
		if ( std::tolower( static_cast<unsigned char>( s[s.size() - n + i] ) ) != suffix[i] ) {
			return false;
		}
	}
	return true;
}

// Ends and releases the surface, which the caller must not touch afterwards. A stream surface may
// write its remaining bytes during finish, so the status is read after that and before destroy. An
// earlier error passed in status is kept instead of being replaced.
bool Finish( cairo_surface_t * surface, cairo_status_t status, StreamTarget & target, std::string & why ) {
	cairo_surface_finish( surface );
	if ( status == CAIRO_STATUS_SUCCESS ) {
		status = cairo_surface_status( surface );
	}
	cairo_surface_destroy( surface );
	return Outcome( status, target, why );
}

}

// Picks the format from --format, the output's name or the command's default. For a name with a
// suffix, --format can only confirm what the suffix says; it decides alone only for outputs
// written straight through. format is set only on success.
bool FormatOfOutput( const char * command, const std::string & output, const std::string & formatName, PictureFormat & format, std::string & why ) {
	const OutputFormat * named = nullptr;
	if ( !formatName.empty() ) {
		for ( const OutputFormat & f : kOutputFormats ) {
			// Numbered rows are left out, so a format that a command offers only as numbered files
			// cannot be chosen through --format.
			if ( std::string( f.command ) == command && !f.numbered && Lower( f.name ) == Lower( formatName ) ) {
				named = &f;
			}
		}
		if ( named == nullptr ) {
			why = "--format must be " + Lower( FormatNameList( command ) );
			return false;
		}
	}
	// a name that says no format: standard output, a device, a FIFO
	if ( IsWrittenThrough( output ) ) {
		format = named != nullptr ? named->format : StandardOutputFormat( command ).format;
		return true;
	}
	// A % in the output selects the numbered rows: f%03d.png can match only a numbered row, and
	// f.png only a single-file row.
	const bool numbered = output.find( '%' ) != std::string::npos;
	for ( const OutputFormat & f : kOutputFormats ) {
		if ( std::string( f.command ) == command && f.numbered == numbered && EndsWith( output, f.suffix ) ) {
			// Formats are compared, not rows, since named is a single-file row while f may be a
			// numbered one.
			if ( named != nullptr && named->format != f.format ) {
				why = "-o " + output + " names " + f.name + " and --format " + formatName;
				return false;
			}
			format = f.format;
			return true;
		}
	}
	why = "-o must name " + OutputFormatList( command ) + ", or - for standard output";
	return false;
}

std::string OutputFormatList( const char * command ) {
	std::string s;
	for ( const OutputFormat & f : kOutputFormats ) {
		if ( std::string( f.command ) == command ) {
			s += s.empty() ? "" : " or ";
			s += f.what;
			s += f.numbered ? "" : " file";
		}
	}
	return s;
}

// The stream arguments go unused because an image surface holds its pixels in memory; the bytes
// are written later by the row's encode. The signature matches MakeSvgSurface so that WritePicture
// can call either through the table.
cairo_surface_t * MakeImageSurface( cairo_write_func_t, void *, int width, int height ) {
	return cairo_image_surface_create( CAIRO_FORMAT_ARGB32, width, height );
}

cairo_surface_t * MakeSvgSurface( cairo_write_func_t write, void * closure, int width, int height ) {
	cairo_surface_t * surface = cairo_svg_surface_create_for_stream( write, closure, width, height );
	cairo_svg_surface_set_document_unit( surface, CAIRO_SVG_UNIT_PX );	// --size counts pixels
	return surface;
}

const OutputFormat & FormatRow( PictureFormat format ) {
	for ( const OutputFormat & f : kOutputFormats ) {
		if ( f.format == format ) {
			return f;
		}
	}
	return kOutputFormats[0];
}

// Table order matters here: the command's first row that is not numbered is its default for
// outputs whose name says no format.
const OutputFormat & StandardOutputFormat( const char * command ) {
	for ( const OutputFormat & f : kOutputFormats ) {
		if ( std::string( f.command ) == command && !f.numbered ) {
			return f;
		}
	}
	return kOutputFormats[0];
}

std::string FormatNameList( const char * command ) {
	std::vector<std::string> names;
	for ( const OutputFormat & f : kOutputFormats ) {
		// A format may have several rows for one command, so repeated names are dropped while
		// table order is kept.
		if ( std::string( f.command ) == command && std::find( names.begin(), names.end(), f.name ) == names.end() ) {
			names.push_back( f.name );
		}
	}
	std::string s;
	for ( size_t i = 0; i < names.size(); i++ ) {
		// Three names A, B and C become "A, B or C"; two become "A or B"; a single name stands
		// alone.
		s += i == 0 ? "" : i + 1 == names.size() ? " or "
												 : ", ";
		s += names[i];
	}
	return s;
}

// The image stays the caller's to destroy, and out is written but not committed, so the caller
// still has to call Commit.
bool WritePng( cairo_surface_t * image, OutputFile & out, std::string & why ) {
	StreamTarget target = { &out, std::string() };
	return Outcome( FormatRow( PictureFormat::Png ).encode( image, WriteToOutput, &target ), target, why );
}

// Makes the surface, lets draw paint it, then encodes it if the row has an encoder. Success means
// the bytes were handed to out; the caller still commits it.
bool WritePicture( PictureFormat format, int width, int height, const std::function<void( cairo_t * )> & draw,
	OutputFile & out, std::string & why ) {
	const OutputFormat & row = FormatRow( format );
	if ( row.numbered || row.makeSurface == nullptr ) {
		why = "not a single picture";
		return false;
	}
	StreamTarget target = { &out, std::string() };
	cairo_surface_t * surface = row.makeSurface( WriteToOutput, &target, width, height );
	// No check is needed straight after creation: Cairo returns an inert object in an error state
	// when it fails, drawing on it does nothing, and the status read below reports it.
	cairo_t * cr = cairo_create( surface );
	draw( cr );
	cairo_destroy( cr );
	cairo_status_t status = cairo_surface_status( surface );
	// A row without an encoder has a surface that writes its own bytes to the stream, as SVG does,
	// the last of them in Finish.
	if ( status == CAIRO_STATUS_SUCCESS && row.encode != nullptr ) {
		status = row.encode( surface, WriteToOutput, &target );
		if ( !Outcome( status, target, why ) ) {
			cairo_surface_destroy( surface );
			return false;
		}
	}
	return Finish( surface, status, target, why );
}

namespace {

// a PNG through Cairo, its pixels taken out of their premultiplied form
bool ReadPng( const std::string & path, CastImage & out, std::string & why ) {
	cairo_surface_t * png = cairo_image_surface_create_from_png( path.c_str() );
	const cairo_status_t status = cairo_surface_status( png );
	if ( status != CAIRO_STATUS_SUCCESS ) {
		cairo_surface_destroy( png );
		why = cairo_status_to_string( status );
		return false;
	}
	const int w = cairo_image_surface_get_width( png );
	const int h = cairo_image_surface_get_height( png );
	const cairo_format_t format = cairo_image_surface_get_format( png );
	// The loop below reads 32-bit pixels, so Cairo's other layouts are refused here, and the size
	// is bounded before memory is reserved for it.
	if ( w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide || ( format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24 ) ) {
		cairo_surface_destroy( png );
		why = "a PNG file of " + std::to_string( w ) + " by " + std::to_string( h ) + " pixels (1 to " + std::to_string( kMaxPictureSide ) + " each way are read)";
		return false;
	}
	// Cairo requires a flush before its pixel memory is read directly.
	cairo_surface_flush( png );
	const unsigned char * data = cairo_image_surface_get_data( png );
	const int stride = cairo_image_surface_get_stride( png );
	CastImage image;
	image.width = w;
	image.height = h;
	image.rgba.reserve( static_cast<size_t>( w ) * h * 4 );
	for ( int y = 0; y < h; y++ ) {
		// Rows are stride bytes apart, which may be more than w * 4, so each row is located by
		// stride.
		const uint32_t * row = reinterpret_cast<const uint32_t *>( data + static_cast<size_t>( y ) * stride );
		for ( int x = 0; x < w; x++ ) {
			const uint32_t p = row[x];
			// The top byte of an RGB24 pixel is undefined, so it is taken as opaque rather than
			// read.
			const uint32_t a = format == CAIRO_FORMAT_RGB24 ? 255u : p >> 24;
			// Divides the alpha back out, rounding to nearest: with a 128 and c 64, (16320 + 64) /
			// 128 gives 128. Alpha 0 is handled apart to avoid dividing by zero, and min holds a
			// channel larger than its alpha to 255.
			auto channel = [a]( uint32_t c ) { return static_cast<uint8_t>( a == 0 ? 0 : std::min( 255u, ( c * 255 + a / 2 ) / a ) ); };
			image.rgba.insert( image.rgba.end(), { channel( p >> 16 & 0xff ), channel( p >> 8 & 0xff ), channel( p & 0xff ), 255 } );
		}
	}
	// data points into the surface, so it can be released only after the last pixel has been
	// copied.
	cairo_surface_destroy( png );
	out = std::move( image );
	return true;
}

bool ReadBmpFile( const std::string & path, CastImage & out, std::string & why ) {
	std::ifstream in( path, std::ios::binary );
	std::ostringstream bytes;
	bytes << in.rdbuf();
	if ( !in ) {
		why = std::strerror( errno );
		return false;
	}
	return ReadBmp( bytes.str(), out, why );
}

}

// Builds one image per member kind, from the folder where it has a picture and from StarterImage
// otherwise. An empty folder name means starters throughout. out is replaced only when everything
// succeeded; the paths read are appended to read.
bool LoadTextures( const std::string & folder, const MemberRefs & members, TextureSet & out, std::vector<std::string> & read, std::string & why ) {
	std::error_code ec;
	if ( !folder.empty() && !std::filesystem::is_directory( folder, ec ) ) {
		why = "--textures: " + folder + " is no folder";
		return false;
	}
	TextureSet set;
	int found = 0;
	std::string names;
	for ( const MemberKind & kind : MemberKinds() ) {
		CastImage image;
		bool own = false;
		for ( const char * suffix : { ".png", ".bmp" } ) {
			const std::string path = folder.empty() ? std::string() : ( std::filesystem::path( folder ) / ( std::string( kind.name ) + suffix ) ).string();
			// .png is tried first, so when a kind has both files the .bmp is ignored.
			if ( own || path.empty() || !std::filesystem::is_regular_file( path, ec ) ) {
				continue;
			}
			std::string reason;
			if ( !( suffix[1] == 'p' ? ReadPng( path, image, reason ) : ReadBmpFile( path, image, reason ) ) ) {
				why = "--textures: cannot read " + path + ": " + reason;
				return false;
			}
			own = true;
			found++;
			read.push_back( path );
		}
		if ( !own ) {
			StarterImage( kind.name, image );
		}
		names += names.empty() ? "" : ", ";
		names += kind.name;
		set.set( RefOf( members, kind ), image );
	}
	// Some kinds may lack a picture, but a named folder that supplies none is an error, so
	// misnamed files do not silently yield only starter images.
	if ( !folder.empty() && found == 0 ) {
		why = "--textures: " + folder + " holds no picture named by a member kind (" + names + ", each .png or .bmp)";
		return false;
	}
	out = std::move( set );
	return true;
}

}
