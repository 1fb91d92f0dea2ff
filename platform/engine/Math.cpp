/*
 * Does the rotation and matrix arithmetic of the scene. Angles come in and go out in degrees, with
 * quaternions carrying the rotation in between: Euler chains three AngleAxis turns, and TRS
 * rotates the three axes by a quaternion to fill a matrix's columns. In both kinds of product the
 * right-hand operand acts first. Rotating by a quaternion assumes unit length.
 */
#include "platform/engine/Math.h"

#include <cmath>
#include <numbers>

namespace platform {
namespace {
constexpr float kDeg2Rad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRad2Deg = 180.0f / std::numbers::pi_v<float>;

float WrapDegrees(float d) {
  // fmod keeps the sign, so -30 stays -30 and becomes 330 below. A tiny negative such as -0.0001
  // would land just under 360; the last test turns it into 0.
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  if (d >= 359.9995f) d = 0;
  return d;
}
}  // namespace

// A quaternion holds half the angle: 90 degrees about Y gives y = w = 0.7071. A zero axis has no
// direction, so it gives the identity instead of a division by 0.
Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  float len = axis.Length();
  if (len == 0) return Identity();
  axis = axis / len;
  float half = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(half);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(Vector3 d) {
  // Z first, then X, then Y: q = qy * qx * qz.
  return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

Vector3 Quaternion::EulerAngles() const {
  // Inverse of Euler() above for the Y*X*Z order.
  float sinX = 2.0f * (w * x - y * z);
  float ex;
  // True within about 0.26 degrees of a pitch of 90 or -90. Rounding can also push sinX past 1,
  // where asin would give NaN; such values are caught here.
  if (std::fabs(sinX) >= 0.99999f) {
    ex = std::copysign(90.0f, sinX);
    float ey = std::atan2(2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * kRad2Deg;
    // Gimbal lock: fold all yaw into Y.
    return {WrapDegrees(ex), WrapDegrees(-ey * std::copysign(1.0f, sinX)), 0};
  }
  // asin stays within -90..90, so steeper pitches come back as another triple for the same
  // rotation: Euler(120, 0, 0) reads as (60, 180, 180).
  ex = std::asin(sinX) * kRad2Deg;
  float ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y)) * kRad2Deg;
  float ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z)) * kRad2Deg;
  return {WrapDegrees(ex), WrapDegrees(ey), WrapDegrees(ez)};
}

Quaternion Quaternion::operator*(const Quaternion& o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vector3 Quaternion::operator*(Vector3 v) const {
  Vector3 q{x, y, z};
  // Turning (1, 0, 0) by 90 degrees about Y: t is (0, 0, -1.4142), t * w is (0, 0, -1), the last
  // cross product is (-1, 0, 0), and the sum is (0, 0, -1).
  Vector3 t = Vector3::Cross(q, v) * 2.0f;
  return v + t * w + Vector3::Cross(q, t);
}

Matrix4x4 Matrix4x4::Identity() {
  Matrix4x4 r;
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
  return r;
}

Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
  Matrix4x4 r;
  Vector3 cx = q * Vector3{1, 0, 0} * s.x;
  Vector3 cy = q * Vector3{0, 1, 0} * s.y;
  Vector3 cz = q * Vector3{0, 0, 1} * s.z;
  r.m[0] = {cx.x, cx.y, cx.z, 0};
  r.m[1] = {cy.x, cy.y, cy.z, 0};
  r.m[2] = {cz.x, cz.y, cz.z, 0};
  r.m[3] = {t.x, t.y, t.z, 1};
  return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += m[k][row] * o.m[c][k];
      r.m[c][row] = sum;
    }
  return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
          m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
          m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
          m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Matrix4x4 Matrix4x4::InverseAffine() const {
  // Inverse of the upper 3x3 by cofactors, then the translation.
  const float a = m[0][0], b = m[1][0], c = m[2][0];
  const float d = m[0][1], e = m[1][1], f = m[2][1];
  const float g = m[0][2], h = m[1][2], i = m[2][2];
  float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  float det = a * A + b * B + c * C;
  Matrix4x4 r = Identity();
  // A scale of 0 on one axis leads here: no inverse exists, and the caller gets the identity.
  if (det == 0) return r;
  float inv = 1.0f / det;
  float rows[3][3] = {{A * inv, -(b * i - c * h) * inv, (b * f - c * e) * inv},
                      {B * inv, (a * i - c * g) * inv, -(a * f - c * d) * inv},
                      {C * inv, -(a * h - b * g) * inv, (a * e - b * d) * inv}};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) r.m[col][row] = rows[row][col];
  // With scale 2 and offset 10, p maps to 2p + 10 and the inverse is 0.5p - 5, so the offset has
  // to pass through the inverted 3x3 before it is negated.
  Vector3 t{m[3][0], m[3][1], m[3][2]};
  Vector3 it = r.MultiplyVector(t);
  r.m[3] = {-it.x, -it.y, -it.z, 1};
  return r;
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  t = std::fmin(std::fmax(t, 0.0F), 1.0F);
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // b and -b are the same rotation, and a negative dot means -b is the nearer of the two.
  if (dot < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  float wa = 1 - t;
  float wb = t;
  // Nearly the same rotation: a straight blend, as the sine below would be nearly 0.
  if (dot < 0.9995F) {
    // Halfway between rotations 90 degrees apart, dot is 0.7071, theta is 45 degrees and both
    // weights are 0.5412.
    const float theta = std::acos(dot);
    const float sine = std::sin(theta);
    wa = std::sin((1 - t) * theta) / sine;
    wb = std::sin(t * theta) / sine;
  }
  const Quaternion q{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
  const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return len > 1e-9F ? Quaternion{q.x / len, q.y / len, q.z / len, q.w / len} : b;
}

}  // namespace platform
