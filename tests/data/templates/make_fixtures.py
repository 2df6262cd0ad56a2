#!/usr/bin/env python3
# Writes the QVF fixtures of the template layout tests (run in this folder).
H='\\INFORMATION{}\\SETTING{}\\CONTENT{'
def c(x): return x if x.startswith('\\') else '\\C(%s)'%x
def frac(n='a',d='b',bar=23): return '\\T(6){\\B{%s}\\B{%s}\\V(%d)}'%(c(d),c(n),bar)
def fence2(l,r,body,mode=2,level=None):
    a='%d,%d'%(0,mode)+('' if level is None else ',%d'%level)
    return '\\T(%s){\\B{%s}\\V(%d)\\V(%d)}'%(a,c(body),l,r)
def left(i,body,mode=2): return '\\T(1,%d){\\B{%s}\\V(%d)}'%(mode,c(body),i)
def right(i,body,mode=2): return '\\T(2,%d){\\B{%s}\\V(%d)}'%(mode,c(body),i)
def lines(*ls): return '\\M(0,0){'+''.join('\\B{%s}'%l for l in ls)+'}'
sp='\\C( )'
pairs=[(3,4),(5,6),(7,8),(9,10),(22,22),(24,24),(33,34),(39,40)]
nest=frac('x',frac('y','1+z'))
fences=lines(
  ''.join(fence2(l,r,'x') for l,r in pairs),
  ''.join(fence2(l,r,frac('a','b')) for l,r in pairs),
  ''.join(left(i,'y') for i in (3,5,7,9,22))+''.join(right(i,'y') for i in (4,6,8,10,22)),
  ''.join(fence2(3,4,frac('g','y'),m) for m in range(6)),
  ''.join(fence2(5,6,'x',2,lv) for lv in (-1,0,2,6)),
  fence2(3,4,fence2(7,8,nest))+fence2(13,14,nest)+fence2(33,34,nest),
)
open('fences.qvf','w').write(H+fences+'}')
ids=[3,4,5,6,7,8,9,10,11,12,13,14,22,24,33,34,39,40,57,63,64,65,66,67,68]
fence_ids=lines(
  ''.join(left(i,frac()) for i in ids[:13]),
  ''.join(left(i,frac()) for i in ids[13:])+left(15,frac())+left(58,frac()),
  ''.join(left(i,nest,0) for i in ids[:13]),
  ''.join(left(i,nest,0) for i in ids[13:])+left(15,nest,0),
  ''.join(fence2(i,i,'x',5) for i in (22,24,57,9)),
)
open('fence_ids.qvf','w').write(H+fence_ids+'}')
def mid(m,bar=22,a='x',b='y'): return '\\T(5,%d){\\B{%s}\\B{%s}\\V(%d)}'%(m,c(a),c(b),bar)
mids=lines(
  ''.join(mid(m) for m in range(6)),
  ''.join(mid(m,22,'x',frac('a','b')) for m in range(6)),
  mid(2,24,'a',frac())+mid(2,57,frac(),'b')+mid(5,22,'a','b'),
)
open('mid.qvf','w').write(H+mids+'}')
fr=lines(
  frac('a','b')+sp+frac('abc','x')+sp+frac('g','y',25)+sp+frac('x','y',58)+sp+frac('x','y',59),
  '\\T(7){\\B[,,1,,,,,,,]{\\C(1)}\\B[,,1,,,,,,,]{\\C(2)}\\V(23)}'+sp+'\\T(9){\\B{\\C(1)}\\B{\\C(2)}\\V(21)}'+sp+'\\T(10){\\B{\\C(a+b)}\\B{\\C(c)}\\V(21)}',
  frac('x',frac('y',frac('z','1')))+sp+'\\T(6,1){\\B{\\C(b)}\\B{\\C(a)}\\V(23)}'+sp+'\\T(6,2){\\B{\\C(b)}\\B{\\C(a)}\\V(23)}',
)
open('fractions.qvf','w').write(H+fr+'}')
rad=lines(
  '\\T(11,0){\\B{\\C(x)}\\V(0)}'+sp+'\\T(12,0){\\B{\\C(x)}\\B{\\C(3)}\\V(0)}'+sp+'\\T(61,0){\\B{\\C(x)}\\V(62)}'+sp+'\\T(62,0){\\B{\\C(x)}\\B{\\C(3)}\\V(62)}',
  '\\T(11,0){\\B{%s}\\V(0)}'%nest+sp+'\\T(12,0){\\B{%s}\\B{\\C(n)}\\V(0)}'%nest+sp+'\\T(11,0){\\B{}\\V(0)}',
)
open('radicals.qvf','w').write(H+rad+'}')
