#!/usr/bin/env python3
# Writes the QVF fixtures of the template layout tests (run in this folder).
H='\\INFORMATION{}\\SETTING{}\\CONTENT{'
def c(x): return x if x.startswith('\\') or x=='' else '\\C(%s)'%x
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
# Large operators (35-39) and operator boxes (24-29). An empty text is an
# empty box.
def c(x,c=c): return '' if x=='' else c(x)
def box(x): return x if x.startswith('\\M') else '\\B{%s}'%c(x)
def op(i,body,*limits,code=450,pos=0):
    return '\\T(%d,%d){%s%s\\L(%d,1)}'%(i,pos,box(body),''.join(box(l) for l in limits),code)
def opbox(i,o,*limits): return '\\T(%d){%s%s}'%(i,box(o),''.join(box(l) for l in limits))
tall=frac('x',frac('y','1+z'))
ops=lines(
  sp.join(op(35,'x',code=k) for k in (450,389,145,84,86)),
  op(36,'x','i')+sp+op(37,'x','i=1','n')+sp+op(38,'x','i=1')+sp+op(39,'x','i=1','n'),
  op(36,tall,'i=1')+sp+op(37,tall,'k','n',pos=1)+sp+op(38,'x','i+j+k=1',code=389)+sp+op(39,tall,'i=j=k','N',code=86),
  sp.join(opbox(i,'lim',*(('x','y') if i in (24,27) else ('x',))) for i in range(24,30)),
  opbox(26,'max',tall)+sp+opbox(25,tall,'n')+sp+opbox(27,'lim',lines(c('a'),c('b')),'y'),
)
open('operators.qvf','w').write(H+ops+'}')
# Integrals (30-34): glyph signs (\I), stretchy signs (\V) and their
# decorations and counts, short and tall integrands; the same with the
# third integral style.
def integral(i,body,sign,*limits,pos=0):
    return '\\T(%d,%d){%s%s%s}'%(i,pos,box(body),''.join(box(l) for l in limits),sign)
def lims(i): return {30:(),31:('a',),32:('a','b'),33:('a',),34:('a','b')}[i]
def ints(sign): return sp.join(integral(i,'fdx',sign,*lims(i)) for i in range(30,35))
integrals=lines(
  ints('\\I(0,1)'),
  ints('\\V(1,1)'),
  sp.join(integral(30,tall,'\\V(%d,%d)'%(v,n)) for v,n in ((1,1),(2,1),(43,1),(44,1),(1,2),(2,3))),
  sp.join(integral(30,'x','\\I(%d,%d)'%(d,n)) for d,n in ((1,1),(2,1),(3,1),(0,2),(1,2),(0,3))),
  integral(31,tall,'\\V(1,1)','0')+sp+integral(32,tall,'\\V(1,2)','0','1')+sp+integral(34,lines(c('x'),c('y')),'\\V(2,1)','C','')+sp+integral(30,'x','\\V(1,1)',pos=1),
)
open('integrals.qvf','w').write(H+integrals+'}')
open('integrals_style3.qvf','w').write('\\INFORMATION{}\\SETTING{\\INT(3)}\\CONTENT{'+lines(ints('\\I(0,1)'),ints('\\V(1,1)'),ints('\\V(2,2)'))+'}')
# Matrices (47): sizes and alignments, same-width columns, tall rows, rules
# over whole and partial spans.
def matrix(cols,rows,ar=0,ac=1,flags=None,rules='',cell=None):
    args='47,%d,%d,%d,%d'%(rows,cols,ar,ac)+('' if flags is None else ',%d'%flags)
    cell=cell or (lambda k,i: 'abcdefghijklmnop'[(k*rows+i)%16])
    return '\\T(%s){%s%s}'%(args,rules,''.join('\\R(%d,%d){%s}'%(ac,ar,''.join('\\B{%s}'%c(cell(k,i)) for i in range(rows))) for k in range(cols)))
def hl(j,a,b): return '\\HL(23,%d,%d,%d)'%(j,a,b)
def vl(k,a,b): return '\\VL(22,%d,%d,%d)'%(k,a,b)
wide=lambda k,i: ('x' if (k+i)%2 else 'wide')
mats=lines(
  matrix(1,1)+sp+matrix(2,2)+sp+matrix(3,3)+sp+matrix(3,2,ac=0)+sp+matrix(3,2,ac=2)+sp+matrix(3,2,flags=2,cell=wide),
  matrix(3,3,rules=hl(0,0,2)+hl(1,1,2)+vl(0,0,2)+vl(1,0,0))+sp+matrix(2,3,cell=lambda k,i: tall if (k,i)==(0,1) else 'y')+sp+matrix(1,1,rules=hl(0,0,0)+vl(0,0,0)),
  sp.join(matrix(3,2,ar=a,cell=lambda k,i: frac('a','b') if k==1 else ('g' if i else 'x')) for a in (0,1,2)),
)
open('matrix.qvf','w').write(H+mats+'}')
# Long divisions (13, 14, 54, 55, 60).
def div(i,*boxes,sign=32): return '\\T(%d){%s\\V(%d)}'%(i,''.join(box(b) for b in boxes),sign)
divs=lines(
  div(13,'x')+sp+div(14,'x+1','y')+sp+div(14,'2','x+y+z')+sp+div(54,'x',sign=35)+sp+div(55,'y','x+1',sign=35),
  div(60,'x',sign=55)+sp+div(60,'x',sign=56)+sp+div(60,tall,sign=55)+sp+div(60,tall,sign=56)+sp+div(13,tall),
  div(13,lines(c('12'),c('34')))+sp+div(54,lines(c('12'),c('34')),sign=35)+sp+div(55,'q',lines(c('12'),c('34')),sign=35)+sp+div(13,''),
)
open('divisions.qvf','w').write(H+divs+'}')
# Framed boxes of all 37 styles, frames with a background, the embedded
# equation and the seven strike-through strokes.
def framed(style,body='x',bk=None):
    attrs='' if bk is None else '[,,,,,,,,,,%d]'%bk
    return '\\T(57){\\B{%s}\\V%s(38,%d)}'%(c(body),attrs,style)
def negate(stroke,body='x+y'): return '\\T(56){\\B{%s}\\V(%d)}'%(c(body),stroke)
boxes=lines(
  sp.join(framed(s) for s in range(0,13)),
  sp.join(framed(s) for s in range(13,25)),
  sp.join(framed(s) for s in range(25,37)),
  sp.join(framed(s,frac('a','b'),2) for s in (0,7,8,9,10,11,12,13,14,15,16,29,36)),
  '\\T(51){\\B{\\C(a+b)}}'+sp+sp.join(negate(k) for k in (23,37,21,36,25,22,24))+sp+negate(21,frac('a','b')),
)
open('boxes.qvf','w').write('\\INFORMATION{}\\SETTING{\\COLOR(2,Light,1.0,0.9,0.6,1.0)}\\CONTENT{'+boxes+'}')

# Scripts: right (15-17) and left (18-20) in every mode, on a letter, on a
# fraction, past a space and another script, and without a base.
def sub(b,m=0,sh=0): return '\\T(16%s){\\B{%s}}'%(args(m,sh),c(b))
def sup(b,m=0,sh=0): return '\\T(17%s){\\B{%s}}'%(args(m,sh),c(b))
def subsup(d,u,m=0,sh=0): return '\\T(15%s){\\B{%s}\\B{%s}}'%(args(m,sh),c(d),c(u))
def lsub(b,m=0,sh=0): return '\\T(19%s){\\B{%s}}'%(args(m,sh),c(b))
def lsup(b,m=0,sh=0): return '\\T(20%s){\\B{%s}}'%(args(m,sh),c(b))
def lsubsup(d,u,m=0,sh=0): return '\\T(18%s){\\B{%s}\\B{%s}}'%(args(m,sh),c(d),c(u))
def args(m,sh): return '' if m==0 else (',%d'%m if m!=5 else ',5,%d'%sh)
def lv(s): return s.replace('\\B{','\\B[,,1,,,,,,,]{')
modes=[(m,20 if m==5 else 0) for m in range(6)]
sc=lines(
  ''.join('\\C(x)'+lv(subsup('i','2',m,sh))+sp for m,sh in modes),
  ''.join(frac()+lv(subsup('i','2',m,sh))+sp for m,sh in modes),
  '\\C(f)'+lv(sup('2'))+sp+'\\C(P)'+lv(sub('k'))+sp+'\\C(x)'+sp+lv(sub('i'))+lv(sup('2'))+sp+frac()+lv(sup('n'))+sp+'\\C(L)'+lv(subsup('i','2')),
  ''.join(lv(lsubsup('i','2',m,sh))+'\\C(x)'+sp for m,sh in modes),
  ''.join(lv(lsubsup('i','2',m,sh))+frac()+sp for m,sh in modes),
  lv(lsub('i'))+sp+'\\C(y)'+sp+lv(lsup('2'))+lv(sub('j'))+'\\C(U)'+sp+lv(lsup('a',5,20))+frac()+sp+lv(lsubsup('1','2')),
  lv(sub('i'))+sp+lv(sup('2'))+sp+lv(subsup('i','2'))+'\\C(=)'+lv(lsub('i'))+sp+lv(lsup('2')),
)
open('scripts.qvf','w').write(H+sc+'}')
# Stacks: limits (21, 22), over-script (23), stacked relation (52) and the
# diagonal fraction (8).
def under_over(m,lo,up): return '\\T(21){\\B{%s}\\B[,,1,,,,,,,]{%s}\\B[,,1,,,,,,,]{%s}}'%(c(m),c(lo),c(up))
def under_s(m,lo): return '\\T(22){\\B{%s}\\B[,,1,,,,,,,]{%s}}'%(c(m),c(lo))
def over_s(m,up): return '\\T(23){\\B{%s}\\B[,,1,,,,,,,]{%s}}'%(c(m),c(up))
def buildrel(up,rel): return '\\T(52){\\B{%s}\\B{%s}}'%(c(up),c(rel))
def diag(n,d,b=0): return '\\T(8%s){\\B{%s}\\B{%s}\\V(21)}'%('' if b==0 else ',%d'%b,c(n),c(d))
st=lines(
  under_over('lim','n=1','k')+sp+under_over('x','abcdef','g')+sp+under_over('W','i','ij')+sp+under_s('max','i<j')+sp+under_s('long','y'),
  over_s('x','def')+sp+over_s('abc','y')+sp+buildrel('def','\\S(187)')+sp+buildrel('f','\\C(<)')+sp+'\\T(21){\\B{\\C(lim)}\\M[,,1,,,,,,,](0,0){\\B{\\C(i<j)}\\B{\\C(j<k)}}\\B[,,1,,,,,,,]{}}',
  diag('a','b')+sp+diag('1','2')+sp+diag(frac(),'y')+sp+diag('x','')+sp+diag('a','b',1)+sp+diag('a','g',2),
)
open('stacks.qvf','w').write(H+st+'}')
# Bars and braces: over (46) and under (45) with every symbol they take,
# braces with labels (3, 4), nested bars, a bold bar and empty boxes.
def over(body,s,b=0): return '\\T(46%s){\\B{%s}\\V(%d)}'%('' if b==0 else ',%d'%b,c(body),s)
def under(body,s): return '\\T(45){\\B{%s}\\V(%d)}'%(c(body),s)
def upper_h(m,l,s): return '\\T(3){\\B{%s}\\B[,,1,,,,,,,]{%s}\\V(%d)}'%(c(m),c(l),s)
def lower_h(m,l,s): return '\\T(4){\\B{%s}\\B[,,1,,,,,,,]{%s}\\V(%d)}'%(c(m),c(l),s)
bars=lines(
  ''.join(over('x+y',i)+sp for i in (23,25,15,17,19,41,42))+over('AB',23)+over('',23)+sp+over('f',23),
  ''.join(under('x+y',i)+sp for i in (23,25,16,18,20))+under('',23)+sp+'\\T(45){\\B{\\C(x)}\\V[,,,,,,,2,,](23)}',
  upper_h('a+b+c','n',15)+sp+upper_h('x','label',17)+sp+upper_h('a+b','k',19),
  lower_h('a+b+c','n',16)+sp+lower_h('x','label',18)+sp+lower_h('a+b','k',20),
  over(over(over('x',23),23),23)+sp+under(under('y',23),23)+sp+over('\\C(a)'+over('b',23),23)+sp+over('x',23,1)+over('y',23,2),
)
open('bars.qvf','w').write(H+bars+'}')
# Arrows: long arrows with labels (40-42), over (44), through (63) and
# under (43) a box, nested vector arrows.
def arr_over(l,a=30): return '\\T(42){\\B[,,1,,,,,,,]{%s}\\V(%d)}'%(c(l),a)
def arr_under(l,a=30): return '\\T(41){\\B[,,1,,,,,,,]{%s}\\V(%d)}'%(c(l),a)
def arr_both(lo,up,a=30): return '\\T(40){\\B[,,1,,,,,,,]{%s}\\B[,,1,,,,,,,]{%s}\\V(%d)}'%(c(lo),c(up),a)
def vec(body,a=30,b=0): return '\\T(44%s){\\B{%s}\\V(%d)}'%('' if b==0 else ',%d'%b,c(body),a)
def cen(body,a=30): return '\\T(63){\\B{%s}\\V(%d)}'%(c(body),a)
def uarr(body,a=30): return '\\T(43){\\B{%s}\\V(%d)}'%(c(body),a)
ar=lines(
  '\\C(A)'+arr_over('f')+'\\C(B)'+arr_under('g')+'\\C(C)'+arr_both('under','over')+'\\C(D)'+arr_over('')+'\\C(E)'+arr_both('',''),
  ''.join(vec('AB',a)+sp for a in (29,30,31,51,53))+vec('f')+sp+vec(vec('x'))+sp+vec('')+vec('i',30,1),
  ''.join(cen('AB',a)+sp for a in (29,30,31,51,53))+cen('')+sp+'\\C(a)'+cen('=')+'\\C(b)',
  ''.join(uarr('AB',a)+sp for a in (29,30,31,52,54))+uarr('')+sp+uarr(uarr('y')),
)
open('arrows.qvf','w').write(H+ar+'}')
# Accents beside (48, 50) and over (49) a box; slots (58, 59) and the wide
# template (53).
acc=lines(
  '\\T(48){\\B{%s}\\A(0,16)}'%frac()+sp+'\\T(50){\\B{%s}\\A(1,5)}'%frac()+sp+'\\T(50){\\B{\\C(x)}\\A(1,21)}'+sp+'\\T(50){\\B{%s}\\A(1,7)}'%frac(),
  '\\T(49){\\B{\\C(x)}\\A(2,12)}'+sp+'\\T(49){\\B{\\C(abc)}\\A(2,2)}'+sp+'\\T(49){\\B{\\C(i)}\\A(2,0)}',
  '\\T(58){\\B{\\C(x)}}'+sp+'\\T(59){\\B[,,3,,,,,,,]{\\C(y)}}'+sp+'\\T(53){\\B{\\C(x)}\\VS(523)}'+sp+'\\T(53){\\B{\\C(abcd)}\\VS(523)}'+sp+'\\T(53){\\B{%s}\\VS(524)}'%frac(),
)
open('accents.qvf','w').write(H+acc+'}')
# Every arrow symbol in the templates that take it, and the vertical
# arrows that nothing sizes; every brace, bracket, parenthesis, tilde and
# hat over and under short, middling and wide content.
arrow_ids=lines(
  ''.join(arr_over('xy',a) for a in (29,30,31,45,46,47,48,49,50)),
  ''.join(arr_both('a','b',a)+sp for a in (45,46,47,48,49,50)),
  ''.join(vec('AB',a)+cen('AB',a)+sp for a in (29,30,31,51,53))+''.join(uarr('AB',a) for a in (52,54)),
  ''.join(arr_over('z',a)+sp for a in (26,27,28))+arr_over('a',30)+'\\C(b)',
)
open('arrow_ids.qvf','w').write(H+arrow_ids+'}')
widths=['x','a+b','a+b+c+d','a+b+c+d+e+f+g+h+i+j']
brace_ids=lines(
  ''.join(over(w,s)+sp for w in widths for s in (15,)),
  ''.join(under(w,s)+sp for w in widths for s in (16,)),
  ''.join(over(w,s)+sp for w in widths[:3] for s in (17,19)),
  ''.join(under(w,s)+sp for w in widths[:3] for s in (18,20)),
  ''.join(over(w,s)+sp for w in widths for s in (41,42)),
  over(widths[3],17)+sp+under(widths[3],18),
  over(widths[3],19)+sp+under(widths[3],20),
)
open('brace_ids.qvf','w').write(H+brace_ids+'}')
