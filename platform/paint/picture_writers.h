// Picture files written from packed DIBs (dib.h): GIF through giflib, with a
// palette made from the picture, JPEG through libjpeg, TIFF through libtiff
// and BMP files. The encoders
// fill a byte buffer; WritePictureFile puts it in place atomically, so a
// failed encode or write never leaves a file cut short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ppaint {

// A GIF89a image of the DIB (1, 4, 8, 24 or 32 bits, uncompressed). A
// colour-mapped DIB keeps its colour table; a true-colour one gets the
// exact colours when it has at most 256 of them, else a 6 x 7 x 6 colour
// cube with the nearest colour for each pixel. transparent, when 0 or more,
// is a colour (0x00BBGGRR) drawn transparent when the palette holds it.
// 0, or kPictureBadFormat (3) for a DIB that is refused.
int EncodeGif(const uint8_t* dib, size_t size, std::vector<uint8_t>* out, int64_t transparent = -1);

// A baseline JPEG of the DIB at quality 1 to 100. 0 or 3.
int EncodeJpeg(const uint8_t* dib, size_t size, int quality, std::vector<uint8_t>* out);

// An RGB TIFF of the DIB with PackBits compression (32773). 0 or 3.
int EncodeTiff(const uint8_t* dib, size_t size, std::vector<uint8_t>* out);

// The DIB as a BMP file: the 14-byte file header, then the packed DIB
// unchanged. 0 or 3.
int EncodeBmp(const uint8_t* dib, size_t size, std::vector<uint8_t>* out);

// Replaces path with the bytes (temporary file, then rename). 0, or 1 when
// the file cannot be written.
int WritePictureFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace ppaint
