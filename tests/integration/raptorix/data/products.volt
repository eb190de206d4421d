{% extends "layouts/main.volt" %}

{% block title %}Products{% endblock %}

{%- macro price(amount, currency = "EUR") %}
    {% set whole = amount|round(2) %}
    {{ whole|number_format(2, ',', '.') }} {{ currency|upper }}
{%- endmacro %}

{% block content %}
{{ content() }}

<div class="page-header">
    <h2>Products <small>{{ page.total_items }} in {{ categories|length }} categories</small></h2>
    {{ link_to("products/new", "Create product", "class": "btn btn-success pull-right") }}
</div>

{{ form("products/search", "method": "get", "autocomplete": "off", "class": "form-inline") }}
    <label for="name">Name</label>
    {{ text_field("name", "size": 32, "placeholder": 'Name or part of it') }}
    <label for="category">Category</label>
    {{ select("category", categories, "using": ["id", "name"], "useEmpty": true) }}
    {{ submit_button("Search", "class": "btn") }}
{{ end_form() }}

{% if page.items is empty %}
    <p class="empty">No products match "{{ request.getQuery('name')|e }}".</p>
{% else %}
<table class="table table-bordered table-striped" data-sort='{{ sort|json_encode }}'>
    <thead>
        <tr>
            {% for column in ['id', 'name', 'category', 'price', 'active'] %}
            <th class="col-{{ column }}">{{ column|capitalize }}</th>
            {% endfor %}
            <th colspan="2">Actions</th>
        </tr>
    </thead>
    <tbody>
    {% for product in page.items %}
        {# Rows alternate; inactive products are greyed out #}
        <tr class="{{ cycle(['odd', 'even'], loop.index0) }}{% if not product.active %} inactive{% endif %}">
            <td>{{ product.id }}</td>
            <td>{{ product.name|e }}</td>
            <td>{{ product.getCategory().name }}</td>
            <td class="number">{{ price(product.price * (1 + tax / 100)) }}</td>
            <td>{{ product.active ? 'Yes' : 'No' }}</td>
            <td>{{ link_to("products/edit/" ~ product.id, '<i class="icon-pencil"></i> Edit', "class": "btn") }}</td>
            <td>{{ link_to("products/delete/" ~ product.id, '<i class="icon-remove"></i> Delete', "class": "btn") }}</td>
        </tr>
    {% endfor %}
    </tbody>
    <tfoot>
        <tr>
            <td colspan="7">
                {{ link_to("products/search?page=" ~ page.before, "Previous") }}
                {{ page.current }} / {{ page.total_pages }}
                {{ link_to("products/search?page=" ~ page.next, "Next") }}
            </td>
        </tr>
    </tfoot>
</table>
{% endif %}

{% set totals = ['count': page.total_items, 'sum': 0] %}
{% for product in page.items if product.active %}
    {% set totals['sum'] = totals['sum'] + product.price %}
{% endfor %}
<p>Active total: {{ price(totals['sum']) }} over {{ totals['count'] }} products
   ({{ (totals['sum'] / (totals['count'] > 0 ? totals['count'] : 1))|round(2) }} each).</p>

{% cache "sidebar-" ~ user.id 3600 %}
    {% for category in categories %}
        {% switch category.type %}
            {% case "virtual" %}
                <span class="badge">{{ category.name|lower }}</span>
                {% break %}
            {% default %}
                <span class="label">{{ category.name|trim }}</span>
        {% endswitch %}
    {% endfor %}
{% endcache %}

{% autoescape false %}
    {{ page.footer_html }}
{% endautoescape %}

{% raw %}{{ this is shown as is }}{% endraw %}
{% endblock %}
