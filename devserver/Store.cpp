/*
 * Serves a fixed catalogue from function-local statics, built on first use, so the references and
 * pointers handed out stay valid while the program runs. FindProduct searches by way of Categories
 * and ProductsOf, so a product is found only when its category is listed.
 */
#include "devserver/Store.h"

namespace devserver {

const std::vector<Category>& Categories() {
  static const std::vector<Category> kCategories = {{17, "quorinTaunts", 1}};
  return kCategories;
}

// Takes the first category, so one added later must go behind it.
const Category& TauntCategory() {
  return Categories().front();
}

const std::vector<Product>& ProductsOf(int categoryId) {
  static const std::vector<Product> kTaunts = {
      {207, "Punch", "لكمة", "Punch a player at the table", "الكم لاعباً على الطاولة", 20, 3},
      {208, "Slap", "صفعة", "Slap a player at the table", "اصفع لاعباً على الطاولة", 20, 3},
      {209, "Chair Throw", "رمي الكرسي", "Throw a chair at a player", "ارمِ كرسياً على لاعب", 30, 3},
      {210, "Thumbs Up", "إعجاب", "Show the table you like it", "أظهر إعجابك للطاولة", 10, 5},
      {211, "Go Faster", "أسرع", "Ask the table to hurry", "اطلب من الطاولة الإسراع", 10, 5},
      {212, "High Five", "كف", "High-five a player at the table", "صفّق بكف لاعب على الطاولة", 20, 3},
  };
  static const std::vector<Product> kNone;
  return categoryId == TauntCategory().id ? kTaunts : kNone;
}

const Product* FindProduct(int productId) {
  for (const Category& category : Categories())
    for (const Product& product : ProductsOf(category.id))
      if (product.id == productId) return &product;
  return nullptr;
}

}  // namespace devserver
