// The units of platform/core include it by this name.
#pragma once

#include "platform/owned_fd.h"
