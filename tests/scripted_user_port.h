// The port the tests drive the models with: the program's own answering
// port, under the name the tests know it by.
#pragma once

#include "base/recording_port.h"

namespace vek {
using ScriptedUserPort = RecordingPort;
}  // namespace vek
