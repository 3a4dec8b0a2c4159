/*
===============================================================================

	Player, movie and stage of the host, read once when a view object is made.
	Each interface given out is given back with Release.

===============================================================================
*/
#ifndef HOST_MOADRPLAYER_H
#define HOST_MOADRPLAYER_H

#include "MoaUnknown.h"

struct IMoaDrStage;
// clang-format off
struct IMoaDrStageVtbl {
	MOA_UNKNOWN_SLOTS( IMoaDrStage )
	MoaError	( MOA_CALL * stageRect )( IMoaDrStage * self, MoaRect * out );
};
// clang-format on
// clang-format off
struct IMoaDrStage {
	const IMoaDrStageVtbl *	vtbl;
};
// clang-format on

struct IMoaDrMovie;
// clang-format off
struct IMoaDrMovieVtbl {
	MOA_UNKNOWN_SLOTS( IMoaDrMovie )
	MoaError	( MOA_CALL * movieStage )( IMoaDrMovie * self, IMoaDrStage ** out );
};
// clang-format on
// clang-format off
struct IMoaDrMovie {
	const IMoaDrMovieVtbl *	vtbl;
};
// clang-format on

struct IMoaDrPlayer;
// clang-format off
struct IMoaDrPlayerVtbl {
	MOA_UNKNOWN_SLOTS( IMoaDrPlayer )
	MoaError	( MOA_CALL * currentMovie )( IMoaDrPlayer * self, IMoaDrMovie ** out );
};
// clang-format on
// clang-format off
struct IMoaDrPlayer {
	const IMoaDrPlayerVtbl * vtbl;
};
// clang-format on

static_assert( sizeof( IMoaDrStageVtbl ) == 4 * MOA_SLOT_SIZE );
static_assert( sizeof( IMoaDrMovieVtbl ) == 4 * MOA_SLOT_SIZE );
static_assert( sizeof( IMoaDrPlayerVtbl ) == 4 * MOA_SLOT_SIZE );

#endif
