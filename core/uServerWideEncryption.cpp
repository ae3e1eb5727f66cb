/*
 * Switches a channel's own encryption off by resetting its method and both keys.
 */
#include "uServerWideEncryption.h"

namespace korv {

void DisableChannelEncryption(TROEncryption &encryption)
{
    encryption.EncryptionMethod = tetNone;
    encryption.EncryptionSendKey.clear();
    encryption.EncryptionRecvKey.clear();
}

} // namespace korv
