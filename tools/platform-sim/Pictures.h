#pragma once

#include <string>

// Pictures the stand-in serves where the platform serves images (banner ads, product pictures): a PNG of
// the size asked, its colours drawn from the name, so each name always gives the same picture.
std::string PngPicture(const std::string& name, int width, int height);
