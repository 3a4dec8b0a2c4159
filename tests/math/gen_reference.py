#!/usr/bin/env python3
"""
Constants and reference values for ExactSin, ExactCos and ExactTan.

  gen_reference.py constants   print the tables that core/ExactTrig.cpp holds
  gen_reference.py check       verify the tables in core/ExactTrig.cpp
  gen_reference.py reference   rewrite tests/math/ExactTrigReference.inc and
                               tests/math/ExactTrigHard.inc

Every value comes from mpmath at a precision far beyond the one needed, and
every rounding to double is checked to be unambiguous before it is used.
"""
import math
import os
import random
import re
import struct
import sys

from mpmath import mp, mpf

HERE = os.path.dirname( os.path.abspath( __file__ ) )
SOURCE = os.path.join( HERE, '..', '..', 'xtra', 'ExactTrig.cpp' )
REFERENCE = os.path.join( HERE, 'ExactTrigReference.inc' )
HARD = os.path.join( HERE, 'ExactTrigHard.inc' )

# The fast path's error bound is 2^-80 relative, at least 2^-28 ulp: within
# 2^-30 ulp of a midpoint between two doubles it must always hand over.
HARD_ULPS_BITS = 30

TWO_OVER_PI_WORDS = 65	# what the widest reduction of the largest double reads
HALF_PI_WORDS = 32
SIN_DD = range( 1, 6 )		# (-1)^k / (2k+1)! as double-double
SIN_TAIL = range( 6, 14 )	# ... as double
COS_DD = range( 1, 7 )		# (-1)^k / (2k)! as double-double
COS_TAIL = range( 7, 15 )

# ---------------------------------------------------------------------------
# exact doubles and rounding

def bits_of( d ):
	return struct.unpack( '<Q', struct.pack( '<d', d ) )[0]

def double_of( b ):
	return struct.unpack( '<d', struct.pack( '<Q', b ) )[0]

def float_of( b ):
	return struct.unpack( '<f', struct.pack( '<I', b ) )[0]

def bits_of_float( f ):
	return struct.unpack( '<I', struct.pack( '<f', f ) )[0]

def round_double( v, margin_bits ):
	"""Nearest double to the mpf v (ties to even, subnormals on their grid);
	fails unless v is at least 2^-margin_bits ulp away from a midpoint."""
	return round_double_distance( v, margin_bits )[ 0 ]

def round_double_distance( v, margin_bits ):
	"""round_double, and how far v lies from the nearest midpoint, in ulps."""
	if v == 0:
		raise ValueError( 'exact zero' )
	neg = v < 0
	a = -v if neg else v
	e = int( mp.floor( mp.log( a, 2 ) ) )
	# log may be off by one at the edges of a binade: fix e so 2^e <= a < 2^(e+1)
	while mpf( 2 ) ** e > a:
		e -= 1
	while mpf( 2 ) ** ( e + 1 ) <= a:
		e += 1
	q = max( e - 52, -1074 )
	scaled = a / mpf( 2 ) ** q
	n = int( mp.floor( scaled ) )
	frac = scaled - n
	if abs( frac - mpf( 0.5 ) ) < mpf( 2 ) ** -margin_bits:
		raise ValueError( 'too close to a midpoint: %r' % v )
	distance = abs( frac - mpf( 0.5 ) )
	if frac > 0.5:
		n += 1
	d = math.ldexp( n, q )
	if d == math.inf:
		raise ValueError( 'overflow' )
	return ( -d if neg else d ), distance

def nearest_double_split( v ):
	"""(head, tail): head the nearest double to v, tail the nearest to v - head."""
	h = round_double( v, 100 )
	t = round_double( v - mpf( h ), 100 ) if v != mpf( h ) else 0.0
	return h, t

# ---------------------------------------------------------------------------
# constants

def constant_tables():
	mp.prec = 4000
	t = {}
	v = int( mp.floor( 2 / mp.pi * mpf( 2 ) ** ( 32 * TWO_OVER_PI_WORDS ) ) )
	t[ 'twoOverPiBits' ] = [ ( v >> ( 32 * ( TWO_OVER_PI_WORDS - 1 - i ) ) ) & 0xffffffff for i in range( TWO_OVER_PI_WORDS ) ]
	v = int( mp.floor( ( mp.pi / 2 - 1 ) * mpf( 2 ) ** ( 32 * HALF_PI_WORDS ) ) )
	t[ 'halfPiBits' ] = [ ( v >> ( 32 * ( HALF_PI_WORDS - 1 - i ) ) ) & 0xffffffff for i in range( HALF_PI_WORDS ) ]
	t[ 'halfPi' ] = list( nearest_double_split( mp.pi / 2 ) )
	def coef( k, odd ):
		n = 2 * k + 1 if odd else 2 * k
		return ( -1 ) ** k / mp.factorial( n )
	t[ 'sinTaylor' ] = [ x for k in SIN_DD for x in nearest_double_split( coef( k, True ) ) ]
	t[ 'sinTaylorTail' ] = [ round_double( coef( k, True ), 100 ) for k in SIN_TAIL ]
	t[ 'cosTaylor' ] = [ x for k in COS_DD for x in nearest_double_split( coef( k, False ) ) ]
	t[ 'cosTaylorTail' ] = [ round_double( coef( k, False ), 100 ) for k in COS_TAIL ]
	return t

def format_table( name, values ):
	if isinstance( values[ 0 ], int ):
		items = [ '0x%08x' % w for w in values ]
		per = 6
	else:
		items = [ float.hex( x ) if x != 0 else '0.0' for x in values ]
		per = 2
	lines = []
	for i in range( 0, len( items ), per ):
		lines.append( '\t' + ', '.join( items[ i:i + per ] ) + ',' )
	return '%s = {\n%s\n};' % ( name, '\n'.join( lines ) )

def parse_number( s ):
	s = s.strip()
	if re.fullmatch( r'0x[0-9a-fA-F]+u?', s ):
		return int( s.rstrip( 'u' ), 16 )
	return float.fromhex( s )

def check_source():
	text = open( SOURCE ).read()
	tables = constant_tables()
	bad = 0
	for name, values in tables.items():
		m = re.search( r'\b' + name + r'\b\s*\[[^\]]*\]\s*=\s*\{([^}]*)\}', text )
		if not m:
			print( 'missing table', name )
			bad += 1
			continue
		got = [ parse_number( s ) for s in m.group( 1 ).split( ',' ) if s.strip() ]
		if got != values:
			print( 'table %s differs' % name )
			bad += 1
		else:
			print( 'table %s: %d values verified' % ( name, len( values ) ) )
	return bad == 0

# ---------------------------------------------------------------------------
# reference values

def exact_sin_cos_tan( x ):
	"""sin, cos, tan of the double x, reduced by hand at a precision that
	covers every double, and cross-checked with mpmath's own functions;
	with each, how far the exact value lies from a midpoint (ulps)."""
	if x == 0:
		return [ x, 1.0, x ], [ 1, 1, 1 ]
	mp.prec = 1600
	X = mpf( x )
	h = mp.pi / 2
	k = int( mp.nint( X / h ) )
	r = X - k * h
	s, c = mp.sin( r ), mp.cos( r )
	q = k % 4
	sx, cx = [ ( s, c ), ( c, -s ), ( -s, -c ), ( -c, s ) ][ q ]
	out = [ sx, cx, sx / cx ]
	mp.prec = 1300
	direct = [ mp.sin( X ), mp.cos( X ), mp.tan( X ) ]
	res = []
	dist = []
	for a, b in zip( out, direct ):
		mp.prec = 1600
		ra, da = round_double_distance( a, 200 )
		mp.prec = 1300
		rb = round_double( b, 200 )
		if bits_of( ra ) != bits_of( rb ):
			raise ValueError( 'disagreement at %r' % x )
		res.append( ra )
		dist.append( da )
	return res, dist

def nearest_float( v ):
	"""Nearest float to the mpf v (normal range)."""
	mp.prec = 200
	a = abs( v )
	e = int( mp.floor( mp.log( a, 2 ) ) )
	n = int( mp.nint( a / mpf( 2 ) ** ( e - 23 ) ) )
	f = math.ldexp( n, e - 23 )
	f = struct.unpack( '<f', struct.pack( '<f', f ) )[ 0 ]
	return -f if v < 0 else f

def float_neighbours( f, count ):
	b = bits_of_float( f )
	out = []
	for d in range( -count, count + 1 ):
		nb = b + d
		if 0 <= nb < 0x7f800000 or 0x80000000 <= nb < 0xff800000:
			out.append( float_of( nb ) )
	return out

def nearest_double( v ):
	mp.prec = 1600
	return round_double( v, 100 )

# Floats whose sine, cosine or tangent lies so close to the midpoint between
# two doubles that the fast path's 85 bits do not decide the rounding: every
# float it declines, from a run over all floats from 2^-27 up. The hardest
# cases single precision offers.
HARD_FLOATS = [
	0x32fa8d31, 0x33400000, 0x33624630, 0x3446e079, 0x34900000, 0x34f00000,
	0x35a80000, 0x35d80000, 0x363e146f, 0x38dca0d5, 0x3dd20a78, 0x3ddf8d1f,
	0x3df953c4, 0x3f20ea0c, 0x407e5c91, 0x41eb5ba7, 0x42283d91, 0x42c1f1e5,
	0x43b66b1f, 0x49220b7e, 0x49c85134, 0x4a971d27, 0x4ca58e41, 0x4d024902,
	0x4e9340bb, 0x4ff34893, 0x5283734e, 0x533d5235, 0x58a89647, 0x59a20a38,
	0x5a1346bc, 0x5b86898e, 0x5dd2aa75, 0x65e1f05f, 0x6c5e5e30, 0x6cdee223,
	0x6e89493a, 0x70def37b, 0x719d9c84, 0x72461f7f, 0x7343cfa2, 0x74442c8d,
	0x75f8bdd3, 0x76588e47, 0x7ab7f6f6,
]

def reference_arguments():
	rng = random.Random( 20240611 )
	both = []		# taken with both signs
	one = []		# taken with a random sign
	# zeros, subnormals, the edges of the ranges
	both += [ 0.0, 5e-324, 2.2250738585072009e-308, 2.2250738585072014e-308,
		float_of( 1 ), float_of( 0x007fffff ), float_of( 0x00800000 ),
		1.7976931348623157e308, float_of( 0x7f7fffff ), 1.0, 0.5, 2.0 ]
	for p in [ -28, -27, -26, -25, -20, -10, -1 ]:
		for d in [ -2, -1, 0, 1, 2 ]:
			both.append( double_of( bits_of( math.ldexp( 1, p ) ) + d ) )
	# the decimal and float angles the module meets
	both += [ 1.5707963265, float_of( bits_of_float( 1.57079637 ) ), 3.14159265,
		float_of( bits_of_float( 3.1415927 ) ), 0.7853981633974483, 0.785,
		float_of( bits_of_float( 0.78539819 ) ), 1e22, 1e300, 0.1, 0.2, 0.3, 10.0, 100.0 ]
	# floats nearest to multiples and fractions of pi, and their neighbours
	mp.prec = 300
	for den in [ 1, 2, 3, 4, 6, 8, 12 ]:
		for k in range( 1, 25 ):
			both += float_neighbours( nearest_float( k * mp.pi / den ), 1 )
	for p in range( 5, 127 ):
		k = rng.randrange( 2 ** p, 2 ** ( p + 1 ) )
		mp.prec = 400
		one += float_neighbours( nearest_float( k * mp.pi / 2 ), 1 )
	# powers of two up to the largest floats, and the largest floats
	one += [ math.ldexp( 1, p ) for p in range( -149, 128 ) ]
	both += [ float_of( b ) for b in range( 0x7f7fffff - 8, 0x7f7fffff + 1 ) ]
	# random floats across every exponent, and many where the module works
	for e in range( 0, 255 ):
		one += [ float_of( ( e << 23 ) | rng.randrange( 0, 1 << 23 ) ) for i in range( 2 ) ]
	one += [ float_of( rng.randrange( 0x3c000000, 0x41400000 ) ) for i in range( 400 ) ]	# 2^-7 to 12
	# doubles that are not floats: random, across every exponent
	one += [ double_of( ( e << 52 ) | rng.randrange( 0, 1 << 52 ) ) for e in range( 1, 2047, 6 ) ]
	one += [ rng.uniform( 0, 10 ) for i in range( 150 ) ]
	# doubles nearest to multiples of pi/2, the hardest to reduce
	for k in list( range( 1, 30 ) ) + [ rng.randrange( 2 ** p, 2 ** ( p + 1 ) ) for p in range( 6, 1020, 9 ) ]:
		mp.prec = 1600
		d = nearest_double( k * mp.pi / 2 )
		one += [ double_of( bits_of( d ) + dd ) for dd in [ -1, 0, 1 ] ]
	both.append( 6381956970095103.0 * 2.0 ** 797 )
	# short significands just above 2^-27, where the first Taylor terms land
	# on or next to a midpoint and only the later ones decide
	for k in range( 20, 28 ):
		one += [ math.ldexp( 1 + j / 8, -k ) for j in range( 8 ) ]
	both += [ float_of( b ) for b in HARD_FLOATS ]
	out = []
	seen = set()
	def take( v ):
		b = bits_of( v )
		if b not in seen and not math.isinf( v ) and not math.isnan( v ):
			seen.add( b )
			out.append( v )
	for v in both:
		take( v )
		take( -v )
	for v in one:
		take( -v if rng.random() < 0.5 else v )
	return out

def write_reference():
	args = reference_arguments()
	lines = []
	hard = []
	for x in args:
		( s, c, t ), dist = exact_sin_cos_tan( x )
		lines.append( '{ 0x%016x, 0x%016x, 0x%016x, 0x%016x },' % tuple( bits_of( v ) for v in ( x, s, c, t ) ) )
		for func, d in enumerate( dist ):
			if d < mpf( 2 ) ** -HARD_ULPS_BITS:
				hard.append( '{ %d, 0x%016x },	// %.1e ulp' % ( func, bits_of( x ), float( d ) ) )
	with open( REFERENCE, 'w' ) as f:
		f.write( '// Generated by gen_reference.py: argument, sine, cosine, tangent, as the bits\n' )
		f.write( '// of doubles; each result the correctly rounded value of the exact function.\n' )
		f.write( '\n'.join( lines ) + '\n' )
	with open( HARD, 'w' ) as f:
		f.write( '// Generated by gen_reference.py: function (0 sine, 1 cosine, 2 tangent) and\n' )
		f.write( '// argument bits of the reference cases whose exact result lies within\n' )
		f.write( '// 2^-%d ulp of the midpoint between two doubles.\n' % HARD_ULPS_BITS )
		f.write( '\n'.join( hard ) + '\n' )
	print( 'wrote %d cases, %d of them hard' % ( len( lines ), len( hard ) ) )

def main():
	cmd = sys.argv[ 1 ] if len( sys.argv ) > 1 else ''
	if cmd == 'constants':
		for name, values in constant_tables().items():
			print( format_table( name, values ) )
	elif cmd == 'check':
		sys.exit( 0 if check_source() else 1 )
	elif cmd == 'reference':
		write_reference()
	else:
		print( __doc__ )
		sys.exit( 2 )

if __name__ == '__main__':
	main()
