#pragma once

// The program's version: shown on the about page, compared at start to sign the user out after an
// update, and sent to the account server.
inline constexpr char kProgramVersion[] = "1.1.8";
