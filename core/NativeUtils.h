// The application's own Android utility class: the e-mail composer, SMS and the image picker.
#pragma once

#include <string>

class NativeUtils {
 public:
  NativeUtils() = delete;

  // "sendEmail" with the subject, body, recipient and attached text, in this order.
  static void CallEmail(std::string Title, std::string Message, std::string Recipent, std::string Data);
  // "sendSMS" with the message and recipient.
  static void CallSMS(std::string Message, std::string Recipent);
  // "imagePicker": the chosen picture is reported by calling `funcName` on the scene object `gameObj`.
  static void GetPhoto(std::string gameObj, std::string funcName);
};
