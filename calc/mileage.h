// F3: the odometer reading at the start of the trip, and a mileage line from the end reading.
#pragma once

#include "editor/command.h"

Answer<CommandOutcome> mileage_command(Console& console, Session& session);
