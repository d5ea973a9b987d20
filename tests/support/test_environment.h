#pragma once

// Points HOME and the XDG folders (the runtime folder too) at a fresh temporary folder, fixes the
// time zone to UTC and routes audio to a synchronised fakesink, so no test touches the user's files
// or sound card. The folder is removed, with everything in it, when the process that made it exits
// normally; the homes of test processes that were killed are removed by the next one.
void SetUpTestEnvironment();
