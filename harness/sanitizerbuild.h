#pragma once

// Whether this is the sanitizer build (AddressSanitizer and UndefinedBehaviorSanitizer, drawing
// with Mesa's softpipe), many times slower than the normal one: there its longest tests run
// fewer rounds of the same checks.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitizerBuild = true;
#else
constexpr bool sanitizerBuild = false;
#endif
