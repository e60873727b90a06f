#pragma once
// The page commands of the AI profile, the connection test and the assistant.

#include <chrono>

#include "ai/ai_client.h"

namespace terrace {

class Dispatcher;

// get_ai_config, save_ai_config, clear_ai_config and export_ai_config run on the main thread;
// test_ai_config and ai_ask wait on the model service and run as tasks on the worker pool.
// `timeout` bounds each model request: the product's 60 s, shorter in tests.
void register_ai_commands(Dispatcher& dispatcher, std::chrono::milliseconds timeout = kAiHttpTimeout);

} // namespace terrace
