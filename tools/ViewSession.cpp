/*
===============================================================================

	Driving a view object of the real module.

===============================================================================
*/
#include "ViewSession.h"

#include "standin/ListBuilders.h"
#include "standin/Module.h"
#include "standin/NameFold.h"

#include <cstdio>

namespace tools {

// Drives one view object of a plug-in module through a host that this session owns. Open loads the
// module, Load creates the object and hands it camera, port, model and grid, and after that
// MoveCamera and QueryQuads can alternate. These calls go through Invoke, which puts the object in
// the first argument and releases the others. ReadQuadRecords turns the module's reply into plain
// structs that outlive the host's list. Close takes it all down and checks that nothing is left in
// the host.
static const MoaMmValue kVoid = { 0, 0 };

ViewSession::ViewSession() {
}

// Covers early returns that never reached Close; the reason is lost here, so a caller that needs
// it calls Close itself. After such a call the object is void and the module gone, so nothing is
// released or unloaded twice.
ViewSession::~ViewSession() {
	std::string why;
	Close( why );
}

bool ViewSession::Open( const std::string & modulePath, std::string & why ) {
	module = standin::Module::load( hostServices, modulePath, why );
	if ( module == nullptr ) {
		// The loader's own reason is still in why and becomes the tail of the new message.
		why = "cannot load the module " + modulePath + ": " + why;
		return false;
	}
	return true;
}

bool ViewSession::Open( const standin::EntryPoints & entries, std::string & why ) {
	module = standin::Module::load( hostServices, entries, why );
	if ( module == nullptr ) {
		why = "cannot load the module: " + why;
		return false;
	}
	return true;
}

bool ViewSession::Close( std::string & why, bool lastOfModule ) {
	// The object goes before the module is asked to unload, since a living object would keep the
	// module in use. Setting it to void makes a second Close harmless.
	hostServices.release( object );
	object = kVoid;
	bool ok = true;
	if ( module != nullptr && lastOfModule ) {
		std::string reason;
		if ( !module->unload( reason ) ) {
			why = "the module did not unload: " + reason;
			ok = false;
		}
		// Dropped even when the unload was refused, so a later Close does not ask again.
		module.reset();
	}
	// Counted last, when the session has let go of its own object; values a caller made through
	// host() and still holds are counted too. If the unload failed as well, this message replaces
	// that one.
	const standin::Alive alive = hostServices.alive();
	if ( !alive.clean() ) {
		why = "the host still holds " + std::to_string( alive.values ) + " values, " + std::to_string( alive.blocks ) +
			" blocks, " + std::to_string( alive.interfaces ) + " interface references";
		ok = false;
	}
	return ok;
}

/*
================
ViewSession::Invoke

args[0] is filled with the view object; the other arguments are released
here, whatever the call returns.
================
*/
bool ViewSession::Invoke( const char * method, std::vector<MoaMmValue> & args, MoaMmValue * result, std::string & why ) {
	// From here on a null m also means that no call was made.
	const standin::Method * m = module != nullptr ? module->findMethod( method ) : nullptr;
	MoaError err = 0;
	if ( m == nullptr ) {
		why = std::string( "the module declares no method " ) + method;
	} else if ( hostServices.kind( object ) != standin::ValueKind::Object ) {
		why = "no view object";
		// err is still 0 on this path, so clearing m is what makes the function return false.
		m = nullptr;
	} else {
		// The caller must leave slot 0 for this, so args can never be empty.
		args[0] = object;
		MoaMmValue reply = kVoid;
		// The reply is separate from the error code: a caller that passes result owns the reply
		// even when the call failed, and without result it is released at once.
		err = standin::Module::call( hostServices.objectOf( object ), m->selector, args.data(), static_cast<MoaLong>( args.size() ), &reply );
		if ( result != nullptr ) {
			*result = reply;
		} else {
			hostServices.release( reply );
		}
		if ( err != 0 ) {
			char code[16];
			// The cast shows a negative code as its bit pattern: -1 prints as 0xFFFFFFFF.
			std::snprintf( code, sizeof( code ), "0x%08X", static_cast<unsigned>( err ) );
			why = std::string( method ) + " failed: " + code;
		}
	}
	// Runs on the failing paths too, because the caller made these values before it was known
	// whether the method exists. It starts at 1 since slot 0 is the session's own object, still
	// needed by later calls.
	for ( size_t i = 1; i < args.size(); i++ ) {
		hostServices.release( args[i] );
	}
	return m != nullptr && err == 0;
}

// One [x, y, z] list for each vertex, kept in the model's order because the quads name their
// vertices by number.
MoaMmValue ViewSession::VertexList( const MazeModel & model ) {
	return standin::ListOf( hostServices, model.vertices.size(), [&]( size_t i ) {
		const MazeVertex & v = model.vertices[i];
		return standin::FloatList( hostServices, { v.x, v.y, v.z } );
	} );
}

// Five integers for each quad: its four vertex numbers, then the member reference. No id is sent;
// PaintInset takes a returned id as the position in model.quads, so this order must be kept.
MoaMmValue ViewSession::QuadList( const MazeModel & model ) {
	return standin::ListOf( hostServices, model.quads.size(), [&]( size_t i ) {
		const MazeQuad & q = model.quads[i];
		return standin::IntegerList( hostServices, { q.vertex[0], q.vertex[1], q.vertex[2], q.vertex[3], q.membRef } );
	} );
}

MoaMmValue ViewSession::LookupList( const MazeModel & model ) {
	return standin::LookupList( hostServices, model.dimx, model.dimy, [&]( MoaLong x, MoaLong y ) {
		return model.cell( x, y ).ids();
	} );
}

// Stops at the first step that fails; the object then stays without the later parts until a new
// load starts at step 0.
bool ViewSession::Load( const MazeModel & model, const ViewSetup & setup, std::string & why ) {
	for ( int step = 0; step < kLoadSteps; step++ ) {
		if ( !LoadStep( step, model, setup, why ) ) {
			return false;
		}
	}
	return true;
}

/*
================
ViewSession::LoadStep

The calls of Load one group at a time: 0 a new view object, new and the
port; 1 the vertices; 2 the quads; 3 the grid parameters; 4 the lookup
table. A caller that has something else to do between them (a page that
keeps drawing) takes them one by one, in order, with the same model and
setup.
================
*/
bool ViewSession::LoadStep( int step, const MazeModel & model, const ViewSetup & setup, std::string & why ) {
	if ( module == nullptr ) {
		why = "no module";
		return false;
	}
	standin::Host & h = hostServices;
	std::vector<MoaMmValue> args;
	switch ( step ) {
		case 0: {
			// Step 0 can be repeated for another maze: the old object goes first, and since the
			// new one starts empty, steps 1 to 4 have to follow again.
			hostServices.release( object );
			object = kVoid;
			IMoaMmXScript * iface = nullptr;
			MoaError err = module->createObject( &iface );
			if ( err != 0 || iface == nullptr ) {
				// An interface handed out together with an error still carries a reference, which
				// is given back here.
				if ( iface != nullptr ) {
					iface->vtbl->Release( iface );
				}
				why = "the module made no view object";
				return false;
			}
			// Stored before "new" is called, since Invoke sends its calls to this object. If "new"
			// fails, the object stays here until Close or the next step 0 releases it.
			object = hostServices.makeObject( iface );
			args = { kVoid, h.makeFloat( setup.alpha ), h.makeFloat( setup.nearDist ), h.makeFloat( setup.farDist ),
				h.makeFloat( setup.phi ), h.makeFloat( setup.theta ), h.makeFloat( setup.psi ),
				h.makeFloat( setup.a ), h.makeFloat( setup.b ), h.makeFloat( setup.h ) };
			if ( !Invoke( "new", args, nullptr, why ) ) {
				return false;
			}
			// Invoke has released the values of the previous call, so the vector is filled afresh
			// and not reused.
			args = { kVoid, h.makeFloat( setup.viewH ), h.makeFloat( setup.viewV ), h.makeFloat( setup.viewScale ) };
			return Invoke( "setPortParameters", args, nullptr, why );
		}
		case 1:
			args = { kVoid, VertexList( model ) };
			return Invoke( "setModelVertices", args, nullptr, why );
		case 2:
			args = { kVoid, QuadList( model ) };
			return Invoke( "setQuadDB", args, nullptr, why );
		case 3:
			// The grid sizes come from the model but the number of rays from the setup, so both
			// must belong to the same view.
			args = { kVoid, h.makeInteger( model.dimx ), h.makeInteger( model.dimy ), h.makeFloat( model.verticesScale ), h.makeInteger( setup.numRays ) };
			return Invoke( "setGridParameters", args, nullptr, why );
		case 4:
			args = { kVoid, LookupList( model ) };
			return Invoke( "setGridLookUpTable", args, nullptr, why );
		default:
			why = "no such load step";
			return false;
	}
}

// Sends only the angles and the position. A change of alpha, nearDist, farDist or the port is not
// passed on here and takes a load from step 0.
bool ViewSession::MoveCamera( const ViewSetup & setup, std::string & why ) {
	standin::Host & h = hostServices;
	std::vector<MoaMmValue> args = { kVoid, h.makeFloat( setup.phi ), h.makeFloat( setup.theta ), h.makeFloat( setup.psi ),
		h.makeFloat( setup.a ), h.makeFloat( setup.b ), h.makeFloat( setup.h ) };
	return Invoke( "newViewAndPos", args, nullptr, why );
}

bool ViewSession::QueryQuads( std::vector<QuadRecord> & out, std::string & why ) {
	std::vector<MoaMmValue> args = { kVoid };
	MoaMmValue result = kVoid;
	if ( !Invoke( "getQuadList", args, &result, why ) ) {
		// A failed call may still have left a reply in result, and Invoke leaves that to its
		// caller.
		hostServices.release( result );
		return false;
	}
	const bool ok = ReadQuadRecords( hostServices, result, out, why );
	// The records hold plain numbers copied out of the list, so it can go now, whether or not the
	// reading succeeded.
	hostServices.release( result );
	return ok;
}

namespace {

// Takes either number type, so a corner or depth given as an integer is read as well; other kinds
// leave out unchanged.
bool NumberOf( const standin::Host & host, const MoaMmValue & v, double & out ) {
	switch ( host.kind( v ) ) {
		case standin::ValueKind::Float: out = host.floatOf( v ); return true;
		case standin::ValueKind::Integer: out = host.integerOf( v ); return true;
		default: return false;
	}
}

}

// Checks and copies record by record. At the first bad one it returns false with the good records
// before it still in out, so out should be used only on success.
bool ReadQuadRecords( const standin::Host & host, const MoaMmValue & list, std::vector<QuadRecord> & out, std::string & why ) {
	out.clear();
	if ( host.kind( list ) != standin::ValueKind::List ) {
		why = "getQuadList gave no list";
		return false;
	}
	for ( size_t i = 0; i < host.count( list ); i++ ) {
		const MoaMmValue & rec = host.elementAt( list, i );
		if ( host.kind( rec ) != standin::ValueKind::PropList ) {
			why = "record " + std::to_string( i + 1 ) + " is no property list";
			return false;
		}
		QuadRecord q;
		// One bit for each required property: 1 for ID, 2 for membRef, 4 for depth, 8 for quad. A
		// record without depth ends at 1 + 2 + 8 = 11 and is refused. Bits rather than a count
		// keep a repeated key from standing in for a missing one.
		int seen = 0;
		for ( size_t k = 0; k < host.count( rec ); k++ ) {
			const std::string key = host.symbolName( host.keyAt( rec, k ) );
			const MoaMmValue & v = host.elementAt( rec, k );
			// A known key with a value of the wrong kind matches no branch, so its bit stays
			// clear; unknown keys are passed over in the same way.
			if ( standin::SameName( key, "ID" ) && host.kind( v ) == standin::ValueKind::Integer ) {
				q.id = host.integerOf( v );
				seen |= 1;
			} else if ( standin::SameName( key, "membRef" ) && host.kind( v ) == standin::ValueKind::Integer ) {
				q.membRef = host.integerOf( v );
				seen |= 2;
			} else if ( standin::SameName( key, "depth" ) && NumberOf( host, v, q.depth ) ) {
				seen |= 4;
			} else if ( standin::SameName( key, "quad" ) && host.kind( v ) == standin::ValueKind::List && host.count( v ) == 4 ) {
				// Once one corner fails, the rest are no longer read, and bit 8 is set only when
				// all four are pairs of numbers.
				bool corners = true;
				for ( size_t c = 0; c < 4; c++ ) {
					const MoaMmValue & p = host.elementAt( v, c );
					corners = corners && host.kind( p ) == standin::ValueKind::List && host.count( p ) == 2 &&
						NumberOf( host, host.elementAt( p, 0 ), q.corner[c][0] ) && NumberOf( host, host.elementAt( p, 1 ), q.corner[c][1] );
				}
				if ( corners ) {
					seen |= 8;
				}
			}
		}
		if ( seen != 15 ) {
			why = "record " + std::to_string( i + 1 ) + " lacks #ID, #quad, #depth or #membRef";
			return false;
		}
		out.push_back( q );
	}
	return true;
}

}
