#pragma once
// A rupee amount written out in words in the Indian system (lakh and crore),
// as it is printed under a bill's grand total. Pure.
#include <string>

namespace brisko {

// "Twelve Crore Thirty Four Lakh Fifty Six Thousand Seven Hundred Eighty
// Nine Rupees and Fifty Paise Only" for 123456789.5. The sign is ignored,
// the amount is rounded half-up to paise; "Zero Rupees Only" for 0; less
// than a rupee gives "{paise} Paise Only". From 1000 crore on the crores are
// counted in the same words ("One Thousand Crore"). An amount that is not a
// finite number, or of a million crore or more (where a double no longer
// holds the paise), gives "".
std::string amountInWords(double amount);

}  // namespace brisko
