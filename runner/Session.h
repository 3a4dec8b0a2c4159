/*
===============================================================================

	The evaluator of a session: runs the statements of a script in order
	against the plug-in module and writes the transcript.

	Values are the stand-in host's values; the session holds one reference
	to each variable's value and releases every value it makes. Calls go to
	the module the way the host delivers them: the object first, then the
	arguments as written, through the method selector that the module's
	message table declares.

	Besides the module's methods a script may call, as the scripting
	language writes them: append(list, value), which adds value at the end
	of the list (the list is shared, as in the scripting language), so
	that a long list can be built a statement at a time; count(list);
	getAt(list, i), getProp(props, key) and getaProp(props, key), and
	their bracket forms x[i] and m[#key]; and readLists("FILE"), which
	reads a lists file (`tarnwick maze --lingo`) into one value, as a
	movie's script reads it with value(). A method of the module's table
	of the same name comes first.

	Elements and properties are looked up as the host does: an index past
	either end of a list is "Index out of range", getProp of a property
	that is not there "Property not found"; getaProp and m[#key] give VOID
	for a missing property.

	A statement that fails prints one line "-- error: ..." and is abandoned:
	nothing more of it is printed or assigned, and every value it made is
	released. The script goes on with the next statement.

===============================================================================
*/
#ifndef RUNNER_SESSION_H
#define RUNNER_SESSION_H

#include "Printer.h"
#include "Script.h"

#include "standin/Module.h"

#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

// what a session calls: the loaded module, or a test's stand-in for it
class ScriptTarget {
public:
	virtual ~ScriptTarget() = default;
	virtual const std::string & xtraName() const = 0;
	virtual const standin::Method * findMethod( std::string_view name ) const = 0;	// case-insensitive, null if none
	// a new view object, before `new` is delivered; out gets a reference the caller owns
	virtual MoaError createObject( IMoaMmXScript ** out ) = 0;
	virtual MoaError call( IMoaMmXScript * object, MoaLong selector, const MoaMmValue * args, MoaLong nargs, MoaMmValue * result ) = 0;
};

class Session {
public:
	Session( standin::Host & host, ScriptTarget & target, const PrintOptions & print, std::ostream & out );
	~Session();	 // drops the variables
	Session( const Session & ) = delete;
	Session & operator=( const Session & ) = delete;

	void Run( const Script & script );
	void Run( const Statement & statement );  // one statement, the transcript not flushed
	void DropVariables();					  // releases every variable's value
	// runtime errors also to err as "FILE:LINE: what"
	void ReportTo( std::ostream & err, const std::string & fileName ) {
		diagnostics = &err;
		scriptName = fileName;
	}
	size_t Errors() const { return errors; }  // error lines printed so far
	// readLists reads files of folder (names relative to it); until this is called it reads none
	void ReadListsFrom( const std::string & folder ) {
		listsFolder = folder;
		readsLists = true;
	}

private:
	bool Eval( const Node & node, MoaMmValue & out );
	bool EvalNegate( const Node & node, MoaMmValue & out );
	bool EvalBinary( const Node & node, MoaMmValue & out );
	bool EvalCall( const Node & node, MoaMmValue & out );
	bool EvalNew( const Node & node, MoaMmValue & out );
	bool EvalAppend( std::vector<MoaMmValue> & args, MoaMmValue & out );
	bool EvalIndex( const Node & node, MoaMmValue & out );
	bool EvalBuiltIn( const std::string & name, std::vector<MoaMmValue> & args, MoaMmValue & out, bool & known );
	// how an element is asked for: x[i] or m[#key], getAt, getProp, getaProp (ORDER Lookup: the names in Element)
	enum class Lookup {
		Bracket,
		At,
		Prop,
		AProp
	};
	bool Element( Lookup how, const MoaMmValue & list, const MoaMmValue & key, MoaMmValue & out );
	bool ReadLists( std::vector<MoaMmValue> & args, MoaMmValue & out );
	void Error( const std::string & text, const char * explanation = nullptr );
	void ErrorCode( const std::string & method, MoaError code );

	standin::Host & host;
	ScriptTarget & target;
	PrintOptions print;
	std::ostream & out;
	std::map<std::string, MoaMmValue> variables;  // by folded name
	size_t errors = 0;
	std::ostream * diagnostics = nullptr;
	std::string scriptName;
	int line = 0;  // of the statement being run
	std::string listsFolder;
	bool readsLists = false;
};

}

#endif
