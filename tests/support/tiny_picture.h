// The bytes of the smallest pictures a web page shows, for tests that need
// a picture file the picture readers accept: a 1 x 1 GIF whose one colour
// has the given red value (so that two pictures can differ).
#pragma once

#include <string>

inline std::string TinyGif(unsigned char red = 0) {
    unsigned char kGif[] = {'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00, 0x80,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x21, 0xF9, 0x04,
                            0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                            0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    kGif[13] = red;
    return std::string(reinterpret_cast<const char*>(kGif), sizeof kGif);
}
