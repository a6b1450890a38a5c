#pragma once
// What the channel tests need of their system.
#include <string>

namespace pindrel::testing {

// An address of the system's kind no other test or program uses, for a channel of the
// test's own. Defined in command_channel_{posix,win}_test.cpp.
std::string scratch_channel_address(const std::string& tag);

} // namespace pindrel::testing
