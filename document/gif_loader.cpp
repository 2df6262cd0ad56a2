// giflib is opened at the first GIF written rather than linked: the
// program's start, and every run that writes no GIF, goes without it.
// Without the library the encoder's first call (EGifOpen) gives no file,
// which the encoder reports as a failure to start.
#include "platform/lazyentry.h"

#include <gif_lib.h>

QV_LAZY_LIBRARY(gif_library, QV_GIF_LIBRARY)

// clang-format off
#define QV_LAZY(ret, name, params, args, failed) QV_LAZY_ENTRY(gif_library, ret, name, params, args, failed)
QV_LAZY(GifFileType*, EGifOpen, (void* userPtr, OutputFunc writeFunc, int* Error), (userPtr, writeFunc, Error), nullptr)
QV_LAZY(int, EGifPutScreenDesc, (GifFileType* GifFile, const int GifWidth, const int GifHeight, const int GifColorRes, const int GifBackGround, const ColorMapObject* GifColorMap), (GifFile, GifWidth, GifHeight, GifColorRes, GifBackGround, GifColorMap), GIF_ERROR)
QV_LAZY(int, EGifPutImageDesc, (GifFileType* GifFile, const int GifLeft, const int GifTop, const int GifWidth, const int GifHeight, const bool GifInterlace, const ColorMapObject* GifColorMap), (GifFile, GifLeft, GifTop, GifWidth, GifHeight, GifInterlace, GifColorMap), GIF_ERROR)
QV_LAZY(int, EGifPutLine, (GifFileType* GifFile, GifPixelType* GifLine, int GifLineLen), (GifFile, GifLine, GifLineLen), GIF_ERROR)
QV_LAZY(int, EGifCloseFile, (GifFileType* GifFile, int* ErrorCode), (GifFile, ErrorCode), GIF_ERROR)
QV_LAZY(ColorMapObject*, GifMakeMapObject, (int ColorCount, const GifColorType* ColorMap), (ColorCount, ColorMap), nullptr)
QV_LAZY(void, GifFreeMapObject, (ColorMapObject* Object), (Object), )
QV_LAZY(int, GifQuantizeBuffer, (unsigned int Width, unsigned int Height, int* ColorMapSize, GifByteType* RedInput, GifByteType* GreenInput, GifByteType* BlueInput, GifByteType* OutputBuffer, GifColorType* OutputColorMap), (Width, Height, ColorMapSize, RedInput, GreenInput, BlueInput, OutputBuffer, OutputColorMap), GIF_ERROR)
// clang-format on
