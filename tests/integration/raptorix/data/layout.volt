{# The site's layout: every page extends it and fills its blocks. #}
<!DOCTYPE html>
<html lang="{{ config.app.locale|default('en') }}">
<head>
    <meta charset="utf-8">
    <title>{% block title %}{{ site.name|e }}{% endblock %} &mdash; {{ site.tagline }}</title>
    <meta name="description" content="{{ page.description|striptags|escape_attr }}">
    {{ stylesheet_link('css/bootstrap.min.css') }}
    {{ stylesheet_link('css/site.css') }}
    <style>
        body { padding-top: 60px; font-family: "Liberation Sans", sans-serif; }
        .flash-{{ theme }} { color: #a33; }
        #sidebar a:hover { text-decoration: underline; }
    </style>
    {% block head %}{% endblock %}
</head>
<body class="{{ router.getControllerName() }}-{{ router.getActionName() }}">
<nav class="navbar navbar-fixed-top" role="navigation">
    <div class="container">
        <a class="brand" href="{{ url('') }}">{{ site.name }}</a>
        <ul class="nav">
            {% for item in menu %}
                {% if item['action'] == router.getActionName() %}
                <li class="active"><a href="{{ url(item['controller'] ~ '/' ~ item['action']) }}">{{ item['caption'] }}</a></li>
                {% else %}
                <li><a href='{{ url(item["controller"]) }}' title='{{ item["caption"]|capitalize }}'>{{ item['caption'] }}</a></li>
                {% endif %}
            {% endfor %}
        </ul>
        {% if session.has('auth') %}
            <p class="navbar-text">Signed in as {{ session.get('auth')['name']|e }}
                (<a href="{{ url('session/end') }}">sign out</a>)</p>
        {% else %}
            {{ link_to('session/index', 'Sign in', 'class': 'btn btn-primary') }}
        {% endif %}
    </div>
</nav>

<div class="container">
    {{ flash.output() }}
    {{ content() }}

    {% block content %}
        <p>Nothing here yet.</p>
    {% endblock %}

    <aside id="sidebar">
        {# Latest posts, at most five, newest first #}
        {% set latest = posts|slice(0, 5) %}
        {% for post in latest %}
            <h4><a href="{{ url('posts/show/' ~ post.id) }}">{{ post.title|upper }}</a></h4>
            <p class="meta">{{ date('Y-m-d', post.created) }} &middot; {{ post.comments|length }} comments</p>
            {% if loop.first %}<hr>{% endif %}
        {% else %}
            <p>No posts.</p>
        {% endfor %}
    </aside>
</div>

<footer>
    <p>&copy; {{ date('Y') }} {{ site.owner|default("The owners") }}.
       Version {{ version }} &ndash; rendered in {{ "%.3f"|format(elapsed) }} s.</p>
    {% if debug %}
    <pre>{{ dump(request.getQuery()) }}</pre>
    {% endif %}
</footer>

<script src="{{ static_url('js/jquery.min.js') }}"></script>
<script>
    var base = "{{ url('') }}";
    var user = {{ session.get('auth')|json_encode }};
    $(function () {
        $('.flash-{{ theme }}').fadeOut(4000);
        if (user && user.id > 0) { console.log("signed in: " + user.name); }
    });
</script>
{% block scripts %}{% endblock %}
</body>
</html>
