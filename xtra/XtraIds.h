/*
===============================================================================

	Class identifiers of the module's two classes. They name the classes to
	the host's registry and must never change once published.

===============================================================================
*/
#ifndef XTRA_XTRAIDS_H
#define XTRA_XTRAIDS_H

#include "../host/MoaTypes.h"

inline constexpr MoaID CLSID_ClQulReg = { 0x5B1C7A40u, 0x2E9Du, 0x4F61u, { 0xA3, 0x17, 0x6C, 0x50, 0x8E, 0x2B, 0x91, 0x01 } };
inline constexpr MoaID CLSID_ClQuilSc = { 0x5B1C7A40u, 0x2E9Du, 0x4F61u, { 0xA3, 0x17, 0x6C, 0x50, 0x8E, 0x2B, 0x91, 0x02 } };

#endif
