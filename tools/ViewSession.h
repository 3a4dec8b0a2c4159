/*
===============================================================================

	One view object of the real plug-in module, driven through the stand-in
	host exactly the way a movie drives it: new, setPortParameters,
	setModelVertices, setQuadDB, setGridParameters, setGridLookUpTable, then
	newViewAndPos and getQuadList as the camera moves.

	Methods are found by name in the message table the module registered.
	Every host value the session makes is released once the call that took
	it returns; the result lists are read into QuadRecords and released.
	Close drops the view object, unloads the module and reports anything
	the host still counts as alive.

===============================================================================
*/
#ifndef TOOLS_VIEWSESSION_H
#define TOOLS_VIEWSESSION_H

#include "MazeModel.h"
#include "ViewSetup.h"

#include "standin/Host.h"

#include <memory>
#include <string>
#include <vector>

namespace standin {
class Module;
struct EntryPoints;
}

namespace tools {

// one output quad record as the module returned it
struct QuadRecord {
	int id = 0;
	double corner[4][2] = {};  // stage x, y
	double depth = 0.0;
	int membRef = 0;
};

class ViewSession {
public:
	ViewSession();
	~ViewSession();
	ViewSession( const ViewSession & ) = delete;
	ViewSession & operator=( const ViewSession & ) = delete;

	bool Open( const std::string & modulePath, std::string & why );
	bool Open( const standin::EntryPoints & entries, std::string & why );  // a module linked in
	// new with the setup's camera, then the port, the model and the grid
	bool Load( const MazeModel & model, const ViewSetup & setup, std::string & why );
	// Load in kLoadSteps steps, 0 to kLoadSteps - 1 in order
	static constexpr int kLoadSteps = 5;
	bool LoadStep( int step, const MazeModel & model, const ViewSetup & setup, std::string & why );
	bool MoveCamera( const ViewSetup & setup, std::string & why );		  // newViewAndPos
	bool QueryQuads( std::vector<QuadRecord> & out, std::string & why );  // getQuadList
	// drops the view object and the module; false when the host still holds something. The module
	// counts its objects for the whole process: with other sessions of the same module still open
	// (lastOfModule false) it is not asked whether it can unload, and only this host's counts are checked.
	bool Close( std::string & why, bool lastOfModule = true );

	standin::Host & host() { return hostServices; }

private:
	bool Invoke( const char * method, std::vector<MoaMmValue> & args, MoaMmValue * result, std::string & why );
	MoaMmValue VertexList( const MazeModel & model );
	MoaMmValue QuadList( const MazeModel & model );
	MoaMmValue LookupList( const MazeModel & model );

	standin::Host hostServices;
	std::unique_ptr<standin::Module> module;
	MoaMmValue object = { 0, 0 };  // the view object, as a script holds it
};

// reads a getQuadList result; false when it is not a list of well-formed records
bool ReadQuadRecords( const standin::Host & host, const MoaMmValue & list, std::vector<QuadRecord> & out, std::string & why );

}

#endif
