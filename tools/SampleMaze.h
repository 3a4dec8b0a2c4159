/*
===============================================================================

	The built-in sample maze that every tool uses when no map is given (the
	text of examples/sample-maze.txt, compiled in).

===============================================================================
*/
#ifndef TOOLS_SAMPLEMAZE_H
#define TOOLS_SAMPLEMAZE_H

namespace tools {

const char * SampleMazeText();

}

#endif
