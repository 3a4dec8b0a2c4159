/*
	The largest ray count a script can ask for: 2^31 - 1 rays, cast in
	batches whose last one ends past 2^31 - 1. Over a field of view of 6
	radians the angle step, 6 / (2^31 - 1), is below half a unit in the last
	place of the start angle: every ray keeps the first one's direction and
	stops at the south wall of the camera's own cell.
	Long (two billion rays): built only with the sanitizers, whose check of
	signed overflow sees a counter that wraps.
*/
#include "GridScene.h"

#include <climits>

namespace grid_test {

class RayCount : public GridScene {};

TEST_F( RayCount, TheLargestCountIsCastToTheEnd ) {
	ASSERT_EQ( New( 6.0f, 0.0f, 25.0f, 25.0f ), 0 );
	SetQuads( 4 );
	TestGrid grid( 3, 3 );
	grid.at( 2, 2 ) = GridCell{ 1, 2, 3, 4, 0, 0 };
	ASSERT_EQ( SetGrid( 3, 3, 10.0, INT_MAX ), 0 );
	SetTable( grid );
	const std::vector<MoaLong> ids = Query();
	EXPECT_EQ( ids, ( std::vector<MoaLong>{ 2 } ) );
}

}
