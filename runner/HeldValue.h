/*
===============================================================================

	HeldValue: one host value reference, released when the holder goes
	unless Take hands it on. The session's evaluator and the lists reader
	hold every value they make in one until it is handed on, so an
	abandoned evaluation leaves nothing alive.

===============================================================================
*/
#ifndef RUNNER_HELDVALUE_H
#define RUNNER_HELDVALUE_H

#include "standin/Host.h"

namespace runner {

// clang-format off
class HeldValue {
public:
	explicit		HeldValue( standin::Host & host ) : host( host ) {}
					~HeldValue() { host.release( v ); }
					HeldValue( const HeldValue & ) = delete;
	HeldValue &		operator=( const HeldValue & ) = delete;
	MoaMmValue		Take() {						// the reference, no longer held
		const MoaMmValue r = v;
		v = MoaMmValue{ 0, 0 };
		return r;
	}

	standin::Host &	host;
	MoaMmValue		v = { 0, 0 };					// void until set
};
// clang-format on

}

#endif
