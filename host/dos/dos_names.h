// Names on disk as MS-DOS shows them: in the font's code page 437.
//
// Linux names are UTF-8; the accessory's font has a glyph for every byte of code page 437.
// A character that code page has becomes its byte, any other character (and any byte that
// is not UTF-8) a '?'. A path naming a file by its code page 437 name finds the file on
// disk again; one with a '?' from a character the code page lacks cannot, as '?' is not a
// character of a DOS file name.
#pragma once

#include <string>
#include <string_view>

std::string dos_cp437_name(std::string_view on_disk);
