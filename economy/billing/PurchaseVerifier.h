#pragma once

#include <optional>
#include <string>

#include "economy/billing/BillingService.h"

namespace game::billing {

// Checks a purchase the way the stores sign them: `signature` is the Base64 RSA signature
// (SHA-1, PKCS #1 v1.5) of `signedData`, made with the private half of the market's key for
// the game; `publicKey` is the public half, Base64 text of its DER encoding. On success the
// record is read from the signed data alone (product id, token, state, payload); nullopt with
// the reason in `why` when the key, the signature or the data is not right.
std::optional<PurchaseInfo> VerifyPurchase(const std::string& publicKey, const std::string& signedData,
                                           const std::string& signature, std::string& why);

// Checks `purchase` (its originalJson and signature) and that it is the product asked for
// (`expectedProductId`; empty: any product). The verified record, read from the signed data.
std::optional<PurchaseInfo> VerifyPurchase(const std::string& publicKey, const PurchaseInfo& purchase,
                                           const std::string& expectedProductId, std::string& why);

// Signs `data` with a PEM private key (the desktop store's test key); nullopt with the reason
// in `why` when the key cannot be read.
std::optional<std::string> SignPurchaseData(const std::string& privateKeyPem, const std::string& data,
                                            std::string& why);

std::string Base64Encode(const std::string& bytes);
std::optional<std::string> Base64Decode(const std::string& text);

}  // namespace game::billing
