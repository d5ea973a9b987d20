#pragma once

// Points HOME and the XDG folders (the runtime folder too) at a fresh temporary folder, fixes the time zone to UTC and
// routes audio to a synchronised fakesink, so no test touches the user's files or sound card.
void SetUpTestEnvironment();
