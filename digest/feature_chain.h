// The last step of a feature digest: the upper-cased MD5 of the joined lower-case MD5
// texts of the file's blocks. Apart from the reading, which lies above it.
#pragma once

#include <string>
#include <string_view>

namespace tarvelo {

// chainText holds 32 lower-case hex digits per block, in order.
std::string FinishFeatureDigest(std::string_view chainText);

}  // namespace tarvelo
