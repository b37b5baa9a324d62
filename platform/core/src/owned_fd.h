// platform::detail::Fd, for the units of platform/core.
#pragma once

#include "platform/owned_fd.h"
