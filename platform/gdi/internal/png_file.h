// Writing a surface as a PNG file.
#pragma once

#include <expected>
#include <string>

#include "platform/host/surface.h"

namespace win::internal {

// 8-bit RGB, no alpha. The error names the path and the reason.
std::expected<void, std::string> WritePng(const Surface& surface, const std::string& path);

}  // namespace win::internal
