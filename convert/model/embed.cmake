# Turns a resource file into a C++ source with its bytes and length:
#   cmake -DIN=<file> -DOUT=<cpp> -DNAME=<symbol> -P embed.cmake
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" n)
math(EXPR bytes "${n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" body "${body}")
file(WRITE ${OUT} "#include <cstddef>\nextern const unsigned char ${NAME}[] = {\n${body}0};\nextern const std::size_t ${NAME}_size = ${bytes};\n")
