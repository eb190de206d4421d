<h1 class="{{ classes|join(' ') }}" data-x='{{ x }}'>{{ title|upper|e }}</h1>
{{ user.name|upper }} {{ user.name | upper }} {{ f (x) }}
{{ f
(x) }}
{{ "it's
fine" }} {{ 'say "hi"' }} {{ '' }} {{ "" }}
{{ {'a': 1} }} {{ {'a': 1, 'b': [1, 2.5, 3]}['b'][0] }}
{{ a % b }} {% set x = a % b %} {% set list = [1, 2, 3] %}
{{ 3.14 }} {{ 42 }} {{ 0 }} {{ 1 + 2 * (3 - 4) / 5 }}
{% for key, value in ['x': 1, 'y': 2] %}{{ key }}={{ value }}{% endfor %}
{% if a == b and c != d or not e %}yes{% elseif f is defined %}maybe{% else %}no{% endif %}
{{ a ? b : c }} {{ items[0].name }} {{ call(a, b)(c) }} {{ price|format("%.2f")|trim }}
{# a comment with {{ tags }} and {% statements %} in it #}
{# a ## b #} {{ after_comment }}
<a href="{{ url('a/b') }}" title='{{ t("quoted") }}'>{% include "partials/x.volt" %}</a>
{%
    set multi =
        [
            'one',
            "two"
        ]
%}
{{
    multi|length
}}
{{ loop.index0 }}{{a}}{{b|e}}{%if c%}{%endif%}
