// What the development server's store sells: one category of taunt packs, bought with crystals
// and kept in the member's closet. The one source for the category and product replies and for
// the sale.
#pragma once

#include <string>
#include <vector>

namespace devserver {

struct Product {
  int id = 0;  // the product id, also the taunt's kind on the wire
  std::string name;
  std::string nameAr;
  std::string description;
  std::string descriptionAr;
  int crystalPrice = 0;
  int quantity = 0;  // taunts per pack
};

struct Category {
  int id = 0;
  std::string name;  // the client looks its categories up by this name
  int displayOrder = 0;
};

const std::vector<Category>& Categories();
// The category whose products are the taunt packs.
const Category& TauntCategory();
// The products of a category; empty for one it does not know.
const std::vector<Product>& ProductsOf(int categoryId);
// A product of any category, or none.
const Product* FindProduct(int productId);

}  // namespace devserver
