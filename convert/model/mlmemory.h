// Whether the converters may keep freed memory for reuse (element free
// lists, a document's pool block). Not under AddressSanitizer: it must see
// every block freed to find uses after the free.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMlReuseMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMlReuseMemory = false;
#else
constexpr bool kMlReuseMemory = true;
#endif
#else
constexpr bool kMlReuseMemory = true;
#endif
