#include "engine/tasks/TaskScheduler.h"

namespace engine {

void TaskScheduler::RunFrame() {}

} // namespace engine
