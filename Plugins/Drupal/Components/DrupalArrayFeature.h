#pragma once
// The array parsers of a Drupal document (fields, forms, menus), hung on it by the document
// steps; the completion handlers of the document read them.

namespace Drupal
{

class CDrupalComponent;

void InitArrayParsersFeature(CDrupalComponent& component);

} // namespace Drupal
