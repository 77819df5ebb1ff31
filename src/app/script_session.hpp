#pragma once
// Script commands that play someone who copied the player's session cookie: `session keep`
// copies it from the app, `session call accepted|refused` makes a call with the copy (as the
// player it belongs to) and fails the script unless the web host answers so.

#include "runtime/runtime.hpp"
#include "runtime/script_driver.hpp"

void add_session_commands(rt::ScriptDriver& script, rt::Runtime& runtime);
