#pragma once
#include <string>
// The fixed texts mixed into key derivation and key ids. Every device that
// shares a business must use the same ones, so they are build constants.
#ifndef BRISKO_LABEL_APP
#define BRISKO_LABEL_APP "brisko-vault:"
#endif
#ifndef BRISKO_LABEL_STAFF
#define BRISKO_LABEL_STAFF "staff:"
#endif
#ifndef BRISKO_LABEL_RECOVERY
#define BRISKO_LABEL_RECOVERY "rcv:"
#endif
#ifndef BRISKO_LABEL_KEY_ID
#define BRISKO_LABEL_KEY_ID "brisko-key-id-1:"
#endif

namespace brisko::labels {

inline constexpr const char* kApp = BRISKO_LABEL_APP;
inline constexpr const char* kStaff = BRISKO_LABEL_STAFF;        // six characters
inline constexpr const char* kRecovery = BRISKO_LABEL_RECOVERY;  // four characters
inline constexpr const char* kKeyId = BRISKO_LABEL_KEY_ID;       // sixteen characters

static_assert(std::char_traits<char>::length(BRISKO_LABEL_STAFF) == 6);
static_assert(std::char_traits<char>::length(BRISKO_LABEL_RECOVERY) == 4);
static_assert(std::char_traits<char>::length(BRISKO_LABEL_KEY_ID) == 16);

}  // namespace brisko::labels
