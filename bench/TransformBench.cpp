/*
===============================================================================

	transform/SUBJECT/N: the vertex transform of N vertices, in place on the
	view object's own arrays, by the module (TransformVerts), by Eigen in
	single precision as built for the module (a reference), by Eigen in
	double as built for the module, which gives the module's bits (checked
	before the timing: the peer of the same result), by the strong
	Eigen peer (AVX2 and FMA, arrays of its own aligned to 32 bytes; the
	target), by the streaming kernels (plain and non-temporal stores), and
	by the module's own kernel with its conversions and memory traffic
	alone (a reference: the kernel with its arithmetic taken out). items_per_second is vertices per second. The subjects of one
	size share the arrays, so the module's output is overwritten by the
	others; nothing reads it.

===============================================================================
*/
#include "Benchmarks.h"
#include "BenchScene.h"
#include "Kernels.h"
#include "Strong.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

namespace {

enum class Subject {
	Module,
	Eigen,
	EigenMapped,
	EigenDouble,
	EigenStrong,
	EigenStrongMapped,
	Stream,
	StreamNT,
	ConversionsOnly
};

void Transform( benchmark::State & state, Subject subject ) {
	const MoaLong count = static_cast<MoaLong>( state.range( 0 ) );
	Scene & scene = VertexScene( count );
	ClQuilSc * r = scene.record();
	const float * in = &r->modelVerts[1].x;
	float * out = &r->transVerts[1].x;
	const bool strong = subject == Subject::EigenStrong || subject == Subject::EigenStrongMapped;
	if ( strong && !EigenStrongAvailable() ) {
		state.SkipWithError( "no AVX2 with FMA for the strong Eigen peer" );
		return;
	}
	if ( subject == Subject::ConversionsOnly && !TransformBoundAvailable() ) {
		state.SkipWithError( "no AVX2 for the conversions-only reference" );
		return;
	}
	// the strong peer works on arrays of its own, aligned to 32 bytes
	AlignedFloats strongIn( strong ? 3 * static_cast<size_t>( count ) : 0, 0 );
	AlignedFloats strongOut( strong ? 4 * static_cast<size_t>( count ) : 0, 0 );
	if ( strong ) {	 // every page written once before the timing, as the record's arrays are
		std::copy( in, in + 3 * static_cast<size_t>( count ), strongIn.data );
		std::fill( strongOut.data, strongOut.data + 4 * static_cast<size_t>( count ), 0.0f );
	}
	if ( subject == Subject::EigenDouble ) {  // the module's bits, or no figure
		r->TransformVerts();
		std::vector<float> peer( 4 * static_cast<size_t>( count ) );
		EigenDoubleTransform( r->transformMx, in, peer.data(), count );
		if ( std::memcmp( peer.data(), out, peer.size() * sizeof( float ) ) != 0 ) {
			state.SkipWithError( "Eigen in double does not give the module's bits" );
			return;
		}
	}
	for ( auto _ : state ) {
		switch ( subject ) {
			case Subject::Module: r->TransformVerts(); break;
			case Subject::Eigen: EigenTransform( r->transformMx, in, out, count ); break;
			case Subject::EigenMapped: EigenTransformMapped( r->transformMx, in, out, count ); break;
			case Subject::EigenDouble: EigenDoubleTransform( r->transformMx, in, out, count ); break;
			case Subject::EigenStrong: EigenStrongTransform( r->transformMx, strongIn.data, strongOut.data, count ); break;
			case Subject::EigenStrongMapped: EigenStrongTransformMapped( r->transformMx, strongIn.data, strongOut.data, count ); break;
			case Subject::Stream: StreamCopy( in, out, count ); break;
			case Subject::StreamNT: StreamCopyNT( in, out, count ); break;
			case Subject::ConversionsOnly: TransformConversionsOnly( in, out, count ); break;
		}
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed( state.iterations() * count );
	state.SetBytesProcessed( state.iterations() * count * 28 );
}

}

void RegisterTransformBenchmarks() {
	const struct {
		const char * name;
		Subject subject;
	} subjects[] = {
		{ "module", Subject::Module },
		{ "eigen", Subject::Eigen },
		{ "eigen-mapped", Subject::EigenMapped },
		{ "eigen-double", Subject::EigenDouble },
		{ "eigen-strong", Subject::EigenStrong },
		{ "eigen-strong-mapped", Subject::EigenStrongMapped },
		{ "stream", Subject::Stream },
		{ "stream-nt", Subject::StreamNT },
		{ "conversions-only", Subject::ConversionsOnly }
	};
	// the subjects of one size run back to back, on the same arrays
	for ( long n = 1024; n <= 4L * 1024 * 1024; n *= 4 ) {
		for ( const auto & s : subjects ) {
			const Subject subject = s.subject;
			Counted( benchmark::RegisterBenchmark( ( std::string( "transform/" ) + s.name ).c_str(),
						 [subject]( benchmark::State & st ) { Transform( st, subject ); } ) )
				->Arg( n );
		}
	}
}

}
