#ifndef REMOVE_LOGO_WILDCARD_MATCH_H
#define REMOVE_LOGO_WILDCARD_MATCH_H

// The command line for Windows expands * and ? itself: the rule it matches
// file names by, on NUL-terminated UTF-16 text.

// Whether name matches pattern: * any run of characters, ? any one; a
// surrogate pair is one character; letters of ASCII match either case.
// At most about pattern x name steps, in constant memory, whatever either
// holds.
bool MatchesWildcard(const char16_t* pattern, const char16_t* name);

#endif
