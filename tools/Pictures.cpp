/*
===============================================================================

	The picture commands' module session and frames.

===============================================================================
*/
#include "Pictures.h"

#include "OutputFile.h"

#include "standin/Module.h"

#include <cairo-svg.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tools {

bool OpenSession( ViewSession & session, const RenderArgs & args, const MazeModel & model, const ViewSetup & setup, std::string & why ) {
	const std::string path = args.module.empty() ? standin::DefaultModulePath() : args.module;
	return session.Open( path, why ) && session.Load( model, setup, why );
}

void DrawFrame( cairo_t * cr, const MazeMap & map, const MazeModel & model, const ViewSetup & setup,
	const std::vector<QuadRecord> & records, const Palette & palette, bool inset, bool clip, PaintStats & stats ) {
	PaintView( cr, records, setup, palette, stats, clip ? &model : nullptr );
	if ( inset ) {
		PaintInset( cr, map, model, setup, records, palette );
	}
}

namespace {

struct StreamTarget {
	OutputFile * out;
	std::string why;
};

cairo_status_t WriteToOutput( void * closure, const unsigned char * data, unsigned int length ) {
	StreamTarget * t = static_cast<StreamTarget *>( closure );
	if ( !t->why.empty() || !t->out->Write( data, length, t->why ) ) {
		return CAIRO_STATUS_WRITE_ERROR;
	}
	return CAIRO_STATUS_SUCCESS;
}

// the write error first, then Cairo's own
bool Outcome( cairo_status_t status, const StreamTarget & target, std::string & why ) {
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
		c = static_cast<char>( std::tolower( static_cast<unsigned char>( c ) ) );
	}
	return s;
}

// suffix in lower case; s in any
bool EndsWith( const std::string & s, const char * suffix ) {
	const size_t n = std::strlen( suffix );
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

bool Finish( cairo_surface_t * surface, cairo_status_t status, StreamTarget & target, std::string & why ) {
	cairo_surface_finish( surface );
	if ( status == CAIRO_STATUS_SUCCESS ) {
		status = cairo_surface_status( surface );
	}
	cairo_surface_destroy( surface );
	return Outcome( status, target, why );
}

}

bool FormatOfOutput( const char * command, const std::string & output, const std::string & formatName, PictureFormat & format, std::string & why ) {
	const OutputFormat * named = nullptr;
	if ( !formatName.empty() ) {
		for ( const OutputFormat & f : kOutputFormats ) {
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
	const bool numbered = output.find( '%' ) != std::string::npos;
	for ( const OutputFormat & f : kOutputFormats ) {
		if ( std::string( f.command ) == command && f.numbered == numbered && EndsWith( output, f.suffix ) ) {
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
		if ( std::string( f.command ) == command && std::find( names.begin(), names.end(), f.name ) == names.end() ) {
			names.push_back( f.name );
		}
	}
	std::string s;
	for ( size_t i = 0; i < names.size(); i++ ) {
		s += i == 0 ? "" : i + 1 == names.size() ? " or "
												 : ", ";
		s += names[i];
	}
	return s;
}

bool WritePng( cairo_surface_t * image, OutputFile & out, std::string & why ) {
	StreamTarget target = { &out, std::string() };
	return Outcome( FormatRow( PictureFormat::Png ).encode( image, WriteToOutput, &target ), target, why );
}

bool WritePicture( PictureFormat format, int width, int height, const std::function<void( cairo_t * )> & draw,
	OutputFile & out, std::string & why ) {
	const OutputFormat & row = FormatRow( format );
	if ( row.numbered || row.makeSurface == nullptr ) {
		why = "not a single picture";
		return false;
	}
	StreamTarget target = { &out, std::string() };
	cairo_surface_t * surface = row.makeSurface( WriteToOutput, &target, width, height );
	cairo_t * cr = cairo_create( surface );
	draw( cr );
	cairo_destroy( cr );
	cairo_status_t status = cairo_surface_status( surface );
	if ( status == CAIRO_STATUS_SUCCESS && row.encode != nullptr ) {
		status = row.encode( surface, WriteToOutput, &target );
		if ( !Outcome( status, target, why ) ) {
			cairo_surface_destroy( surface );
			return false;
		}
	}
	return Finish( surface, status, target, why );
}

}
