/*
 * Adds the line end and discards the write's result.
 */
#include "error_log.h"

#include "platform/log_file.h"

namespace voiceutil {

void appendErrorLog(const std::string& message) {
    (void)platform::appendOwnerOnly(kErrorLogName, message + "\n");
}

} // namespace voiceutil
