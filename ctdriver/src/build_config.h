// Where the two builds of the driver differ in numbers: libvstapi2x.so over the 2.x line API, and
// libvstapi14.so (CTDRIVER_TAPI14) over the 1.4 line API, whose structures are smaller.
#pragma once

#include <cstdint>

namespace ctdriver {

#ifdef CTDRIVER_TAPI14
inline constexpr bool kTapi14 = true;
#else
inline constexpr bool kTapi14 = false;
#endif

// The total size the driver first gives each structure it allocates (a larger needed size is
// asked for again).
inline constexpr uint32_t kDevCapsFirstGuess = kTapi14 ? 990 : 1002;
inline constexpr uint32_t kAddressCapsFirstGuess = kTapi14 ? 930 : 978;
inline constexpr uint32_t kCallInfoFirstGuess = kTapi14 ? 1046 : 1074;
inline constexpr uint32_t kAddressStatusFirstGuess = 814;
inline constexpr uint32_t kDevStatusFirstGuess = kTapi14 ? 826 : 838;
inline constexpr uint32_t kCallStatusFirstGuess = kTapi14 ? 786 : 806;
inline constexpr uint32_t kCallParamsSize = 1004;
// The extension version the 1.4 build opens every line with.
inline constexpr uint32_t kLineOpenExtVersion14 = 0x00020001;
// Where make call puts the called party in its call parameters: right behind the fixed part.
inline constexpr uint32_t kCalledPartyOffset = kTapi14 ? 112 : 176;

} // namespace ctdriver
