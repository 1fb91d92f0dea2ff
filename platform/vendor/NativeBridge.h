// The application's own Android utility class: the e-mail composer, SMS, the image picker and the
// network check, called by its method names "sendEmail", "sendSMS", "imagePicker" and
// "checkNetworkConnectivity". Every call returns at once; failures stay inside the bridge.
#pragma once

#include <memory>
#include <string>

namespace platform {

class NativeBridge {
 public:
  virtual ~NativeBridge() = default;
  // "sendEmail": opens the composer with the attached text as the attachment.
  virtual void SendEmail(std::string subject, std::string body, std::string recipient,
                         std::string attachment) = 0;
  // "sendSMS".
  virtual void SendSms(std::string message, std::string recipient) = 0;
  // "imagePicker": the chosen picture is reported by calling `method` on the scene object named
  // `sceneObject`.
  virtual void ImagePicker(std::string sceneObject, std::string method) = 0;
  // "checkNetworkConnectivity": 2 Wi-Fi, 1 mobile data, 0 none.
  virtual int CheckNetworkConnectivity() = 0;

  // This machine sends no mail or SMS: the composed message goes to the data directory's
  // "outbox" folder instead, and the picker has no pictures to offer.
  static std::shared_ptr<NativeBridge> MakeLocal();
};

}  // namespace platform
