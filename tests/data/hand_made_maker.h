// A maker of the reference layout made by hand, for the tests of reading and writing savers.
#pragma once

#include <string>
#include <string_view>

#include "data/saver_file_layout.h"

namespace vistrel::testing {

// The offsets of the reference build: description field, header records, image length.
inline constexpr LayoutOffsets kReference{
    .imageLength = 103680, .descriptionField = 3116, .headerRecords = 3296};
inline constexpr std::string_view kBuiltInPicture = "built-in picture behind the image";
inline constexpr std::string_view kOlderDescription = "An older, much longer description";

inline std::string Bytes(const DescriptionField& field) {
  return std::string(field.begin(), field.end());
}

// An image of varied bytes holding a description longer than any that is written, zero header
// records, and a picture behind the image.
inline std::string HandMadeMaker() {
  std::string image(kReference.imageLength, '\0');
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<char>(i * 7 % 251 + 1);
  image.replace(kReference.descriptionField, kDescriptionFieldSize,
                Bytes(MakeDescriptionField(kOlderDescription)));
  image.replace(kReference.headerRecords, sizeof(HeaderRecords), sizeof(HeaderRecords), '\0');
  return image + std::string(kBuiltInPicture);
}

}  // namespace vistrel::testing
